' plugins: census
' options: --debug-mode
' In the host's debug mode an older global function shows its notice on every
' call, then answers what its module member answers.
Dim name As String = UsernameXKZ
If name = SystemInformationXKZ.Username Then Print "UsernameXKZ: the same name as Username"
name = UsernameXKZ
Print MacVRAMSizeXKZ
' Output:
' MsgBox: UsernameXKZ: This function is deprecated and will be removed in a future plugin version. Please use the function in the SystemInformationXKZ module.
' UsernameXKZ: the same name as Username
' MsgBox: UsernameXKZ: This function is deprecated and will be removed in a future plugin version. Please use the function in the SystemInformationXKZ module.
' MsgBox: MacVRAMSizeXKZ: This function is deprecated and will be removed in a future plugin version. Please use the function in the SystemInformationXKZ module.
' 0
