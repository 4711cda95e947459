' plugins: orchard
' UnixpathXKZ answers the host's own path text of a folder item, unchanged.
Dim f As FolderItem = GetFolderItem("notes.txt")
Print f.UnixpathXKZ
' Output:
' ...notes.txt
