proc bench {} {
    set s ""
    for {set i 1} {$i <= 10000} {incr i} { append s "This is line number $i\n" }
    set n 0
    foreach L [split [string trimright $s "\n"] "\n"] {
        incr n
    }
}
