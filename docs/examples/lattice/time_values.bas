' plugins: lattice
' Time values are plain containers on Windows: what is stored reads back
' exactly, while every calendar computation answers a fixed value.
Dim t As CFAbsoluteTimeXKZ = NewCFAbsoluteTimeXKZ(1.5)
Print t.Value
t.Value = -2.25
Print t.Value
Print t.DayofWeek(Nil)
If t.Date Is Nil Then Print "Date: Nil"
Dim i As CFTimeIntervalXKZ = NewCFTimeIntervalXKZ(0.125)
Print i.Value
' Output:
' 1.5
' -2.25
' 0
' Date: Nil
' 0.125
