# cmake -DEMULATOR=<program> -DOUT=<page> -DDATE=<date> -DSOURCE=<text> -P write_emulator_page.cmake
# The emulator's page from its --help, the one place its options are described: the
# usage lines become SYNOPSIS, the first paragraph NAME and DESCRIPTION, the option list
# OPTIONS, kept as laid out.
execute_process(COMMAND ${EMULATOR} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "orvex-emulator --help failed: ${result}")
endif()
# Escapes for roff, so that the text prints as written.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REPLACE "'" "\\(aq" help "${help}")
string(REPLACE "`" "\\(ga" help "${help}")
string(REPLACE "~" "\\(ti" help "${help}")
string(REPLACE "^" "\\(ha" help "${help}")
string(REPLACE "\n." "\n\\&." help "${help}")
string(REGEX REPLACE "^Usage: " "" help "${help}")
string(FIND "${help}" "\n\n" first)
string(SUBSTRING "${help}" 0 ${first} synopsis)
math(EXPR rest "${first} + 2")
string(SUBSTRING "${help}" ${rest} -1 help)
string(FIND "${help}" "\n\n" second)
string(SUBSTRING "${help}" 0 ${second} description)
math(EXPR rest "${second} + 2")
string(SUBSTRING "${help}" ${rest} -1 options)
string(REGEX REPLACE "\n+$" "" options "${options}")
# The continuation lines of the usage are indented to follow "Usage: ".
string(REGEX REPLACE "\n       " "\n" synopsis "${synopsis}")
string(REGEX REPLACE "\\.$" "" summary "${description}")
file(WRITE ${OUT} ".TH \"ORVEX\\-EMULATOR\" 1 \"${DATE}\" \"${SOURCE}\" \"Orvex Manual\"
.SH NAME
orvex\\-emulator \\- ${summary}
.SH SYNOPSIS
.nf
${synopsis}
.fi
.SH DESCRIPTION
${description}
.SH OPTIONS
.nf
${options}
.fi
.SH SEE ALSO
.BR orvex (1)
")
