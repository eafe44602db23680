// The script cache's eviction, which the memory check calls before the cache exists.
#pragma once

// Stand-in: the script cache replaces this. Evicts the least recently used
// idle entry; 1 when one was evicted. There is no cache yet: 0.
int cleanhier();
