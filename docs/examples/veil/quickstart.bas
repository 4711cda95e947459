' plugins: veil
' A window made layered, then half opaque. NewWindow is the
' stand-in of plughost run for what the host itself gives a program: one of its
' windows, with a real native window.
Dim w As Window = NewWindow
If w.MakeTransparentXKZ Then w.TransparencyXKZ = 0.5
Print w.TransparencyXKZ < 0.5
' Output:
' True
