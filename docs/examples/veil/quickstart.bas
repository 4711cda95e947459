' plugins: veil
' A window made layered, then half opaque.
Dim w As Window = NewWindow
If w.MakeTransparentXKZ Then w.TransparencyXKZ = 0.5
Print w.TransparencyXKZ < 0.5
' Output:
' True
