' plugins: lattice tidings
' A timer's period, assigned in milliseconds, read in seconds.
Dim t As CarbonEventsTimerXKZ = New CarbonEventsTimerXKZ
t.Period = 1500
Print t.PeriodSeconds
' Output:
' 1.5
