# The manual pages as HTML, for readers without man (the Win32 package's share/doc/numerics/html):
#   <name>.<section>.html   each page rendered by mandoc, its references to other pages as links
#                           (numerics-frame(3) -> numerics-frame.3.html)
#                           a ".so" page (IF@DSIN.3, numerics_strtod.3) as a page that leads to its target
#   index.html              the programs (section 1), the library pages (section 3) with their NAME
#                           lines, and every name that leads to a library page
# cmake -DMANDOC=<mandoc> -DOUT=<folder> "-DPAGES=<page>;..." -DTITLE=<text> -P NumericsHtmlManual.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

function(html_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The NAME line of a page ("numerics-frame \- error reporting ..."), roff escapes undone.
function(name_line page out)
  file(STRINGS "${page}" lines)
  set(in_name OFF)
  set(text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\.SH +\"?NAME")
      set(in_name ON)
    elseif(in_name AND line MATCHES "^\\.")
      break()
    elseif(in_name)
      string(APPEND text " ${line}")
    endif()
  endforeach()
  string(REPLACE "\\-" "-" text "${text}")
  string(REPLACE "\\e" "\\" text "${text}")
  string(REGEX REPLACE "\\\\f[BIRP]" "" text "${text}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(programs "")
set(library "")
set(leads "")
foreach(page IN LISTS PAGES)
  get_filename_component(file "${page}" NAME)
  string(REGEX REPLACE "\\.([0-9])$" "" name "${file}")
  set(section "${CMAKE_MATCH_1}")
  set(html "${file}.html")
  file(STRINGS "${page}" first LIMIT_COUNT 1)
  if(first MATCHES "^\\.so +man[0-9]/(.+)$")
    set(target "${CMAKE_MATCH_1}.html")
    html_escape("${name}" name_html)
    file(WRITE "${OUT}/${html}" "<!DOCTYPE html>
<html>
<head>
  <meta charset=\"utf-8\"/>
  <meta http-equiv=\"refresh\" content=\"0; url=${target}\"/>
  <title>${name_html}(${section})</title>
</head>
<body>
<p><b>${name_html}</b> is described on <a href=\"${target}\">${CMAKE_MATCH_1}</a>.</p>
</body>
</html>
")
    string(APPEND leads "${name}\t${target}\n")
    continue()
  endif()
  execute_process(COMMAND "${MANDOC}" -Thtml -Wwarning,stop "-Oman=%N.%S.html" "${page}"
    OUTPUT_FILE "${OUT}/${html}" RESULT_VARIABLE rc ERROR_VARIABLE warnings)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mandoc: ${page}: ${warnings}")
  endif()
  name_line("${page}" description)
  html_escape("${description}" description)
  set(entry "  <li><a href=\"${html}\">${name}(${section})</a>: ${description}</li>\n")
  if(section STREQUAL "1")
    string(APPEND programs "${entry}")
  else()
    string(APPEND library "${entry}")
  endif()
endforeach()

string(REPLACE "\n" ";" lead_list "${leads}")
list(REMOVE_ITEM lead_list "")
list(SORT lead_list CASE INSENSITIVE)
set(names "")
foreach(lead IN LISTS lead_list)
  string(REPLACE "\t" ";" pair "${lead}")
  list(GET pair 0 name)
  list(GET pair 1 target)
  string(REGEX REPLACE "\\.[0-9]\\.html$" "" target_name "${target}")
  html_escape("${name}" name)
  string(APPEND names "  <li><code>${name}</code>: <a href=\"${target}\">${target_name}</a></li>\n")
endforeach()
html_escape("${TITLE}" title)
file(WRITE "${OUT}/index.html" "<!DOCTYPE html>
<html>
<head>
  <meta charset=\"utf-8\"/>
  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\"/>
  <title>${title}</title>
</head>
<body>
<h1>${title}</h1>
<p>The manual pages of the package, rendered from the pages in share/man.</p>
<h2>Programs</h2>
<ul>
${programs}</ul>
<h2>The library</h2>
<ul>
${library}</ul>
<h2>Names</h2>
<p>Each export name and each name the client header declares, with the page that describes it.</p>
<ul>
${names}</ul>
</body>
</html>
")
