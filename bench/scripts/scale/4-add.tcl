proc bench {} {
    set n $::N
    set n10 [expr {10 * $n}]
    set x 0
    for {set i 1} {$i <= $n10} {incr i} {
        incr x
    }
}
