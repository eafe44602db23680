# The text is split into a list of lines once; each pass takes word 5 of line 1000.
proc bench {} {
    set s ""
    for {set i 1} {$i <= 10000} {incr i} { append s "This is line number $i\n" }
    set lines [split $s "\n"]
    for {set k 0} {$k < 10000} {incr k} {
        set it [lindex [split [lindex $lines 999] " "] 4]
    }
}
