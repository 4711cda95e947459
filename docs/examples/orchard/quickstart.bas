' plugins: orchard
' A folder item's path, as the host holds it.
Dim f As FolderItem = GetFolderItem("notes.txt")
Print Right(f.UnixpathXKZ, 9)
' Output:
' notes.txt
