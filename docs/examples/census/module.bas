' plugins: census
' What the machine the program runs on reports. The answers vary by machine,
' so this example prints what holds on every one; "..." in the output below
' stands for the text that varies.
Print "OS: " + SystemInformationXKZ.OSVersionString
If Len(SystemInformationXKZ.Username) > 0 Then Print "a user name"
If SystemInformationXKZ.ShortUsername = SystemInformationXKZ.Username Then Print "ShortUsername: the same name"
If SystemInformationXKZ.ProcessorCount >= 1 Then Print "at least one processor"
If SystemInformationXKZ.PhysicalRAM >= SystemInformationXKZ.AvailableRAM Then Print "physical memory, in bytes, at least what is available"
Print SystemInformationXKZ.MacVRAMSize
If SystemInformationXKZ.MacModel = "" Then Print "MacModel: no text on Windows, read as an empty string"
' Output:
' OS: Windows ... (Build ...)
' a user name
' ShortUsername: the same name
' at least one processor
' physical memory, in bytes, at least what is available
' 0
' MacModel: no text on Windows, read as an empty string
