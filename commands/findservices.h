// The find command's highlight.
#pragma once

// Removes the found-text highlight of the last find, redrawing its rectangle.
void clearfind();
