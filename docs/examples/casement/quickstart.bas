' plugins: casement
' A window maximised, then asked whether it is.
Dim w As Window = NewWindow
w.IsZoomedXKZ = True
Print w.IsZoomedXKZ
' Output:
' True
