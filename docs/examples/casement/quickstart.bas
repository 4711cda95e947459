' plugins: casement
' A window maximised, then asked whether it is. NewWindow stands for the host's
' own: one of the program's windows, with a real native window.
Dim w As Window = NewWindow
w.IsZoomedXKZ = True
Print w.IsZoomedXKZ
' Output:
' True
