# Makes the page's two forms of the core from the one build of it (CORE,
# the module's code with tidy() after it), in DIR:
#   traksort.mjs       an ES module that exports tidy, for node and for
#                      pages that load modules;
#   traksort-page.js   a plain script that defines traksortCore(), which
#                      returns tidy: a page opened from a file may not load
#                      a module, nor start a worker from a file, so the
#                      page starts its worker from this function's source.
file(READ ${CORE} core)
file(READ ${NODE} node)
file(WRITE ${DIR}/traksort.mjs "${node}${core}\nexport { tidy };\n")
file(WRITE ${DIR}/traksort-page.js "// The core of traksort in WebAssembly: traksortCore() returns tidy.\nfunction traksortCore() {\n${core}\nreturn tidy;\n}\n")
