# cmake -DOUT=FILE -DINPUTS="A;B;..." -P BundlePage.cmake: writes the inputs
# one after another into FILE, each ending with a newline: the pages' module
# scripts after the libraries they use, which Emscripten's own JavaScript
# optimiser (older than their syntax) must not read.
file(WRITE ${OUT}.part "")
foreach(input ${INPUTS})
    file(READ ${input} content)
    file(APPEND ${OUT}.part "${content}\n")
endforeach()
file(RENAME ${OUT}.part ${OUT})
