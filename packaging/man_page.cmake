# Writes the man page from the program's --help text: cmake -DHOST=... -DVERSION=... -DOUT=... -P man_page.cmake
execute_process(COMMAND ${HOST} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${HOST} --help failed (${status})")
endif()
# roff: backslashes doubled, lines that start with a dot or an apostrophe escaped.
string(REPLACE "\\" "\\\\" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
string(REGEX REPLACE "^usage: [^\n]*\n" "" help "${help}")
file(WRITE ${OUT}
".TH SILENTPETAL 6 \"\" \"silentpetal ${VERSION}\" \"Games\"\n"
".SH NAME\nsilentpetal \\- a top-down stealth-assassination game\n"
".SH SYNOPSIS\n.B silentpetal\n[\\fIoptions\\fR]\n"
".SH DESCRIPTION\n.nf\n${help}.fi\n")
