' plugins: veil
' A window made layered, turned invisible, half opaque, then ordinary again.
' Opacity reads back as Windows holds it, in steps of 1/255.
Dim w As Window = NewWindow
If w.TransparencyXKZ = 1 Then Print "ordinary window: opacity 1"
If w.MakeTransparentXKZ Then Print "layered, still opaque"
If w.SetTransparencyXKZ(300) Then Print "level 300 counts as 255: invisible"
If w.TransparencyXKZ = 0 Then Print "opacity 0"
w.TransparencyXKZ = 0.5
If w.TransparencyXKZ > 0.49 And w.TransparencyXKZ < 0.5 Then Print "0.5 gives alpha 127: opacity 127/255"
w.ClearTransparencyXKZ
If w.TransparencyXKZ = 1 Then Print "opaque and ordinary again"
If Not w.SetTransparencyXKZ(100) Then Print "an ordinary window refuses a level"
' Output:
' ordinary window: opacity 1
' layered, still opaque
' level 300 counts as 255: invisible
' opacity 0
' 0.5 gives alpha 127: opacity 127/255
' opaque and ordinary again
' an ordinary window refuses a level
