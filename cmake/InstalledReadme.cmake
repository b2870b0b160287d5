# Writes the README as it is installed, beside door.md, terminal.md and performance.md in the documentation
# directory: its links lead there, and the documents that stay in the sources are named instead.
# cmake -DSOURCE=README.md -DOUTPUT=path -DLICENCE=LICENSE|copyright -P InstalledReadme.cmake
file(READ "${SOURCE}" text)
foreach(installed door.md terminal.md performance.md)
  string(REPLACE "[docs/${installed}](docs/${installed})" "[${installed}](${installed})" text "${text}")
  string(REPLACE "](docs/${installed})" "](${installed})" text "${text}")
endforeach()
string(REPLACE "[LICENSE](LICENSE)" "[${LICENCE}](${LICENCE})" text "${text}")
string(REGEX REPLACE "\\[(docs/[^]]*)\\]\\(docs/[^)]*\\)" "\\1 in the sources" text "${text}")
string(REGEX REPLACE "\\[([^]]*)\\]\\(docs/[^)]*\\)" "\\1" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
