# Appends a line, then reads it back by number: the lines are kept as a list.
proc bench {} {
    set n $::N
    set lines {}
    for {set i 1} {$i <= $n} {incr i} {
        lappend lines "This is line number $i"
        set it [lindex $lines [expr {$i - 1}]]
    }
}
