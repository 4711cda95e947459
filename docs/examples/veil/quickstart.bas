' plugins: veil
' A window made layered, then half opaque. NewWindow stands for the host's own:
' one of the program's windows, with a real native window.
Dim w As Window = NewWindow
If w.MakeTransparentXKZ Then w.TransparencyXKZ = 0.5
Print w.TransparencyXKZ < 0.5
' Output:
' True
