proc bench {} {
    set x 0
    for {set i 1} {$i <= 1000000} {incr i} {
        incr x
    }
}
