' plugins: orchard
' A folder item's path, as the host holds it: for a folder item made from a
' relative path, the text as given, not made whole. GetFolderItem is the
' stand-in of plughost run for what the host itself gives a program: the folder
' item of a file it names.
Dim f As FolderItem = GetFolderItem("notes.txt")
Print f.UnixpathXKZ
' Output:
' notes.txt
