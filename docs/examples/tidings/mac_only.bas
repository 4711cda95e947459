' plugins: lattice tidings
' There are no Carbon events on Windows: a listener says so through Lasterror
' and Available, and never raises an event. Its properties keep what is
' stored.
Dim l As CarbonApplicationEventsXKZ = New CarbonApplicationEventsXKZ
Print l.Lasterror
l.Lasterror = 0
l.Listen
Print l.Lasterror
If Not l.Available Then Print "Available: False"
l.MouseX = 0.5
Print l.MouseX
Dim k As CarbonHotKeyXKZ = New CarbonHotKeyXKZ
Print k.LastError
k.AddKey(49, 256, 1, 2)
Print k.LastError, k.KeyCode
' Output:
' -1
' -1
' Available: False
' 0.5
' 0
' -1 0
