' plugins: lattice tidings
' A timer keeps its period once, in seconds: Period reads and assigns it in
' milliseconds (truncated, but for a whole number of milliseconds, which reads
' back whole), PeriodSeconds in seconds. Each assignment sets
' Lasterror to 0; Create, which starts nothing on Windows, sets it to -1.
' Period reads -2147483648 both for that many milliseconds and for a period
' it cannot give; PeriodSeconds tells which.
Dim t As CarbonEventsTimerXKZ = New CarbonEventsTimerXKZ
Print t.Period, t.Lasterror
t.Period = 1500
Print t.PeriodSeconds, t.Lasterror
t.PeriodSeconds = 0.0019
Print t.Period
t.PeriodSeconds = -0.0019
Print t.Period
t.Period = 1001
Print t.Period
t.PeriodSeconds = 1.001
Print t.Period
t.Period = -2147483648
Print t.Period, t.PeriodSeconds
t.PeriodSeconds = 1e10
Print t.Period, t.PeriodSeconds
t.Create
Print t.Lasterror, t.Period
' Output:
' 1000 -1
' 1.5 0
' 1
' -1
' 1001
' 1001
' -2147483648 -2147483.648
' -2147483648 10000000000
' -1 -2147483648
