# Word i of one line of N words: the line is split into a list once.
proc bench {} {
    set n $::N
    set s ""
    for {set i 1} {$i <= $n} {incr i} { append s "w$i " }
    set words [split [string trimright $s " "] " "]
    for {set i 1} {$i <= $n} {incr i} {
        set it [lindex $words [expr {$i - 1}]]
    }
}
