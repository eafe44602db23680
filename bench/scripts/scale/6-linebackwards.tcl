# Reads the lines from the last to the first: the text is split into a list once.
proc bench {} {
    set n $::N
    set s ""
    for {set i 1} {$i <= $n} {incr i} { append s "This is line number $i\n" }
    set lines [split $s "\n"]
    for {set i $n} {$i >= 1} {incr i -1} {
        set it [lindex $lines [expr {$i - 1}]]
    }
}
