' plugins: casement
' The Mac OS X window attributes read False on Windows whatever is assigned to
' them, and MenuBarHeightXKZ is 0: Windows puts each menu bar in its window.
Dim w As Window = NewWindow
w.IsMetalWindowXKZ = True
If Not w.IsMetalWindowXKZ Then Print "IsMetalWindowXKZ: False, after assigning True"
Print MenuBarHeightXKZ
' Output:
' IsMetalWindowXKZ: False, after assigning True
' 0
