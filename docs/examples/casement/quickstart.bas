' plugins: casement
' A window maximised, then asked whether it is. NewWindow is the
' stand-in of plughost run for what the host itself gives a program: one of its
' windows, with a real native window.
Dim w As Window = NewWindow
w.IsZoomedXKZ = True
Print w.IsZoomedXKZ
' Output:
' True
