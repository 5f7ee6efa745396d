# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a program's manual page, compressed as Debian keeps them, from the text its --help
# prints, so the two never disagree; a program without --help gives a text file instead.
#
#   cmake -DNAME=kestrand-render -DSUMMARY="..." -DVERSION=0.3.4 -DOUTPUT=.../kestrand-render.1.gz
#         (-DPROGRAM=path/to/kestrand-render | -DTEXT=path/to/text) [-DSEE_ALSO="a;b"] -P ManPage.cmake
#
# The text goes into the page unfilled, line for line; tests/package/check-package.sh reads it
# back out of the installed page and compares it with what --help prints.

if(DEFINED PROGRAM)
    execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE text RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} --help failed: ${result}")
    endif()
else()
    file(READ "${TEXT}" text)
endif()

# roff: a backslash is \e, a hyphen \- (a minus, as options are typed), and a line that would
# start with a control character is guarded by \&.
function(roff_escape out value)
    string(REPLACE "\\" "\\e" value "${value}")
    string(REPLACE "-" "\\-" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

roff_escape(body "${text}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" body "${body}")
roff_escape(name "${NAME}")
roff_escape(summary "${SUMMARY}")
string(TOUPPER "${name}" title)

string(CONCAT page ".TH ${title} 1 \"\" \"Kestrand ${VERSION}\" \"User Commands\"\n"
         ".SH NAME\n${name} \\- ${summary}\n"
         ".SH DESCRIPTION\n.nf\n${body}.fi\n")
if(SEE_ALSO)
    set(references "")
    foreach(other IN LISTS SEE_ALSO)
        roff_escape(other "${other}")
        list(APPEND references "\\fB${other}\\fR(1)")
    endforeach()
    list(JOIN references ", " references)
    string(APPEND page ".SH SEE ALSO\n${references}\n")
endif()

string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${page}")
execute_process(COMMAND gzip -9nf "${plain}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${plain} failed: ${result}")
endif()
