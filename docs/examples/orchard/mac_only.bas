' plugins: orchard
' The Mac OS X utilities answer -1, False or Nil on Windows, so that a program
' can tell the facility is absent; objects a program makes itself keep what
' it stores in them.
Dim w As Window = NewWindow
Print w.TransitionWindowXKZ(Nil, 0, 0)
w.ToolbarVisibleXKZ = True
If Not w.ToolbarVisibleXKZ Then Print "ToolbarVisibleXKZ: False, after assigning True"
Print GetSystemUIModeXKZ, GetHelpTagDelayXKZ
Dim n As FolderChangedNotificationXKZ = New FolderChangedNotificationXKZ
Print n.Lasterror
n.SubscribeByPath("C:\")
Print n.Lasterror
Dim a As AliasInfoXKZ = New AliasInfoXKZ
a.TargetCreateDate = 3.25
Print a.TargetCreateDate
' Output:
' -1
' ToolbarVisibleXKZ: False, after assigning True
' -1 0
' 0
' -1
' 3.25
