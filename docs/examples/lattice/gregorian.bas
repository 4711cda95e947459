' plugins: lattice
' A Gregorian date keeps its fields as CoreFoundation lays them out: the year
' whole, the month, day, hour and minute in one byte each (0 to 255).
Dim d As CFGregorianDateXKZ = New CFGregorianDateXKZ
Print d.Year, d.Month, d.Day
d.Year = 2024
d.Month = 13
d.Day = 300
d.Second = 59.5
Print d.Year, d.Month, d.Day, d.Second
d.Minute = -1
Print d.Minute
If Not d.Valid Then Print "Valid: False, even for a real date"
Dim u As CFGregorianUnitsXKZ = New CFGregorianUnitsXKZ
u.Minutes = -90
u.Seconds = 0.25
Print u.Minutes, u.Seconds
' Output:
' 0 0 0
' 2024 13 44 59.5
' 255
' Valid: False, even for a real date
' -90 0.25
