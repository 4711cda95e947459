' plugins: casement
' A window with the usual frame, as the host makes one: its state first, then
' its frame styles. Clearing the caption clears the border with it.
Dim w As Window = NewWindow
w.IsZoomedXKZ = True
If w.IsZoomedXKZ Then Print "maximised"
w.IsZoomedXKZ = False
If Not w.IsZoomedXKZ And Not w.IsIconicXKZ Then Print "restored"
w.IsIconicXKZ = True
If w.IsIconicXKZ Then Print "minimised"
w.IsIconicXKZ = False
If Not w.IsIconicXKZ Then Print "restored again"
If w.HasCaptionXKZ And w.HasSystemMenuXKZ And w.HasMaximizeBoxXKZ And w.HasMinimizeBoxXKZ Then Print "caption, system menu, maximize and minimize boxes"
w.HasMaximizeBoxXKZ = False
If Not w.HasMaximizeBoxXKZ And w.HasMinimizeBoxXKZ Then Print "no maximize box; the minimize box stays"
w.HasCaptionXKZ = False
If Not w.HasCaptionXKZ And Not w.HasBorderXKZ Then Print "no caption, and so no border"
Print w.WinMenuHandleXKZ
' Output:
' maximised
' restored
' minimised
' restored again
' caption, system menu, maximize and minimize boxes
' no maximize box; the minimize box stays
' no caption, and so no border
' 0
