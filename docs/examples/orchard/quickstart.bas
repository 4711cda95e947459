' plugins: orchard
' A folder item's path, as the host holds it: for a folder item made from a
' relative path, the text as given, not made whole. GetFolderItem stands for the
' host's own: the folder item a program gets for a file it names.
Dim f As FolderItem = GetFolderItem("notes.txt")
Print f.UnixpathXKZ
' Output:
' notes.txt
