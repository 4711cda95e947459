' plugins: census
' The machine's processor count, through the module.
Print SystemInformationXKZ.ProcessorCount >= 1
' Output:
' True
