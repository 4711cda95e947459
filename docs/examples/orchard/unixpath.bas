' plugins: orchard
' UnixpathXKZ answers the host's own path text of a folder item, unchanged:
' on Windows, with its backslashes.
Dim f As FolderItem = GetFolderItem("C:\Projects\notes.txt")
Print f.UnixpathXKZ
' Output:
' C:\Projects\notes.txt
