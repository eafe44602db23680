proc bench {} {
    set s ""
    for {set i 1} {$i <= 10000} {incr i} {
        append s "This is line number $i\n"
    }
}
