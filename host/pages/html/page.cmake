# cmake -DCMARK=cmark-gfm -DMD=page.md -DOUT=page.html -DTITLE=... -DSITE=site.txt
#       [-DMEMBERS=page.members] [-DEXTRA=fragment.html] -P page.cmake
# One HTML page from one Markdown page, with GitHub's dialect (tables,
# autolinks) and the raw HTML anchors the pages carry. Links between the
# Markdown pages are made links between the HTML pages beside each other:
# README.md and api/README.md are index.html, ../NAME.md, api/NAME.md and
# NAME.md are NAME.html. SITE lists the pages, one "FILE<TAB>TITLE" a line,
# for the sidebar every page carries: the pages, a search box over the
# members, and this page's sections with what is under each. Every heading
# gets an id (the one the page gives it, or one made from its text as
# GitHub makes it) and a visible permalink, every member listed with an
# anchor too; "Output:" before a block, or a block before it, labels it as
# what a program printed.
# MEMBERS, when given, receives one line a member (a heading or list item
# whose text is a declaration, under its owner's heading):
# HREF<TAB>NAME<TAB>OWNER<TAB>PAGE TITLE<TAB>DECLARATION. EXTRA is HTML put
# at the end of the page's text.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMARK} --unsafe --extension table --extension autolink ${MD}
  OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CMARK} could not read ${MD}")
endif()
if(EXTRA)
  file(READ ${EXTRA} extra)
  string(APPEND body "${extra}")
endif()

# The text goes through CMake lists below: its semicolons and brackets stand
# in for themselves as characters that no page holds.
string(ASCII 1 SEMI)
string(ASCII 2 OPEN)
string(ASCII 3 CLOSE)
macro(protect var)
  string(REPLACE ";" "${SEMI}" ${var} "${${var}}")
  string(REPLACE "[" "${OPEN}" ${var} "${${var}}")
  string(REPLACE "]" "${CLOSE}" ${var} "${${var}}")
endmacro()
macro(unprotect var)
  string(REPLACE "${SEMI}" ";" ${var} "${${var}}")
  string(REPLACE "${OPEN}" "[" ${var} "${${var}}")
  string(REPLACE "${CLOSE}" "]" ${var} "${${var}}")
endmacro()
protect(body)

# Links between the pages.
string(REGEX REPLACE "href=\"(api/)?README\\.md" "href=\"index.html" body "${body}")
string(REGEX REPLACE "href=\"(\\.\\./|api/)?([A-Za-z0-9_-]+)\\.md" "href=\"\\2.html" body "${body}")

# The pages: each file's title, and a link whose text is the file's Markdown
# name ("docs/dialect.md") names the page it goes to instead ("the dialect
# page").
file(STRINGS ${SITE} site)
set(page_links "")
get_filename_component(this_page ${OUT} NAME)
foreach(line IN LISTS site)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 file)
  list(GET fields 1 title)
  string(REGEX REPLACE "\\.html$" "" stem "${file}")
  string(REGEX REPLACE "(<a href=\"${file}(#[^\"]*)?\">)(<code>)?(docs/)?${stem}\\.md(</code>)?</a>"
         "\\1the ${stem} page</a>" body "${body}")
  set(current "")
  if(file STREQUAL this_page)
    set(current " aria-current=\"page\"")
  endif()
  string(APPEND page_links "<li><a href=\"${file}\"${current}>${title}</a></li>\n")
endforeach()

# A page without the API pages' line of links at its top gets it.
if(NOT this_page STREQUAL "index.html" AND NOT body MATCHES "^<h1>[^\n]*</h1>\n<p><a href=\"index.html\">")
  string(REGEX REPLACE "^(<h1>[^\n]*</h1>\n)" "\\1<p><a href=\"index.html\">All API pages</a> · <a href=\"dialect.html\">The host's dialect, as the examples use it</a></p>\n"
         body "${body}")
endif()

# Heading ids: the anchor the page puts first in a heading becomes its id;
# any other heading gets its text, lower case, without punctuation, its
# blanks made hyphens (and "-1", "-2" for a second and third of one text).
string(REGEX REPLACE "<h([1-6])><a id=\"([^\"]+)\"></a>" "<h\\1 id=\"\\2\">" body "${body}")
string(REGEX MATCHALL "id=\"[^\"]+\"" used "${body}")
string(REGEX MATCHALL "<h[1-6]>[^\n]*</h[1-6]>" plain "${body}")
set(searched 0)
foreach(heading IN LISTS plain)
  string(REGEX REPLACE "^<h([1-6])>.*" "\\1" level "${heading}")
  string(REGEX REPLACE "^<h[1-6]>(.*)</h[1-6]>$" "\\1" slug "${heading}")
  string(REGEX REPLACE "<[^>]*>" "" slug "${slug}")
  string(REGEX REPLACE "&[A-Za-z0-9#]+${SEMI}" "" slug "${slug}")
  string(TOLOWER "${slug}" slug)
  string(REGEX REPLACE "[^a-z0-9 _-]" "" slug "${slug}")
  string(REPLACE " " "-" slug "${slug}")
  set(id "${slug}")
  set(n 0)
  while("id=\"${id}\"" IN_LIST used)
    math(EXPR n "${n} + 1")
    set(id "${slug}-${n}")
  endwhile()
  list(APPEND used "id=\"${id}\"")
  string(SUBSTRING "${body}" ${searched} -1 rest)
  string(FIND "${rest}" "${heading}" at)
  math(EXPR at "${searched} + ${at}")
  string(SUBSTRING "${body}" 0 ${at} before)
  string(LENGTH "${heading}" length)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${body}" ${after} -1 rest)
  string(REGEX REPLACE "^<h[1-6]>" "<h${level} id=\"${id}\">" heading "${heading}")
  set(body "${before}${heading}${rest}")
  string(LENGTH "${before}${heading}" searched)
endforeach()

# Permalinks: after each heading's text, and before each member the page
# lists with an anchor of its own.
string(REGEX REPLACE "<h([2-6]) id=\"([^\"]+)\">([^\n]*)</h[2-6]>"
       "<h\\1 id=\"\\2\">\\3 <a class=\"permalink\" href=\"#\\2\" aria-label=\"Link to this heading\">#</a></h\\1>"
       body "${body}")
string(REGEX REPLACE "<li><a id=\"([^\"]+)\"></a>"
       "<li id=\"\\1\" class=\"member\"><a class=\"permalink\" href=\"#\\1\" aria-label=\"Link to this member\">#</a>"
       body "${body}")

# What an example printed, labelled as such: the block after "Output:", and
# a block right after another one (the dialect page's way of showing what
# its program prints).
string(REPLACE "<p>Output:</p>\n<pre>" "<p class=\"output-label\">Output</p>\n<pre class=\"output\">"
       body "${body}")
string(REPLACE "</code></pre>\n<pre><code>"
       "</code></pre>\n<p class=\"output-label\">Output</p>\n<pre class=\"output\"><code>"
       body "${body}")

# This page's sections, each with what is under it (a member by its name,
# and an overload numbered), folded; the members for MEMBERS.
string(REGEX MATCHALL
       "<h[23] id=\"[^\"]+\">[^\n]*</h[23]>|<li id=\"[^\"]+\" class=\"member\"><a class=\"permalink\"[^>]*>#</a>([Ee]vent )?<code>[^<]*</code>"
       items "${body}")
set(toc "")
set(children "")
set(count 0)
set(section "")
set(owner "")
set(owner_index 0)
set(members "")
set(listed 0)
macro(close_section)
  if(NOT section STREQUAL "")
    if(count EQUAL 0)
      string(APPEND toc "<li>${section}</li>\n")
    else()
      string(APPEND toc "<li><details${OPEN}open${CLOSE}><summary>${section}</summary>\n<ul>\n${children}</ul></details></li>\n")
    endif()
  endif()
  math(EXPR listed "${listed} + ${count}")
  set(children "")
  set(count 0)
endmacro()
foreach(item IN LISTS items)
  string(REGEX REPLACE "^<[a-z0-9]+ id=\"([^\"]+)\".*" "\\1" id "${item}")
  string(REGEX REPLACE " <a class=\"permalink\"[^>]*>#</a>" "" text "${item}")
  string(REGEX REPLACE "^<li[^>]*><a class=\"permalink\"[^>]*>#</a>" "" text "${text}")
  string(REGEX REPLACE "^<h[23][^>]*>(.*)</h[23]>$" "\\1" text "${text}")
  if(item MATCHES "^<h2")
    close_section()
    set(section "<a href=\"#${id}\">${text}</a>")
    set(owner "${text}")
    math(EXPR owner_index "${owner_index} + 1")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  if(text MATCHES "^([Ee]vent )?<code>(([A-Za-z_][A-Za-z0-9_]*)[^<]*)</code>")
    set(name "${CMAKE_MATCH_3}")
    set(declaration "${CMAKE_MATCH_2}")
    if(DEFINED seen_${owner_index}_${name})
      math(EXPR seen_${owner_index}_${name} "${seen_${owner_index}_${name}} + 1")
      set(shown "${name} (${seen_${owner_index}_${name}})")
    else()
      set(seen_${owner_index}_${name} 1)
      set(shown "${name}")
    endif()
    string(APPEND children "<li><a href=\"#${id}\" title=\"${declaration}\">${shown}</a></li>\n")
    string(APPEND members "${this_page}#${id}\t${shown}\t${owner}\t${TITLE}\t${declaration}\n")
  else()
    string(APPEND children "<li><a href=\"#${id}\">${text}</a></li>\n")
  endif()
endforeach()
close_section()
# A short page's sections stay open in the sidebar; a long one's are folded.
if(listed LESS_EQUAL 30)
  string(REPLACE "${OPEN}open${CLOSE}" " open" toc "${toc}")
else()
  string(REPLACE "${OPEN}open${CLOSE}" "" toc "${toc}")
endif()

if(NOT toc STREQUAL "")
  set(toc "<p class=\"nav-title\">On this page</p>\n<ul class=\"toc\">\n${toc}</ul>\n")
endif()

unprotect(body)
unprotect(toc)
unprotect(members)
unprotect(TITLE)
if(MEMBERS)
  file(WRITE ${MEMBERS} "${members}")
endif()
file(WRITE ${OUT}.part "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${TITLE}</title>
<link rel=\"stylesheet\" href=\"style.css\">
</head>
<body id=\"top\">
<nav class=\"sidebar\" aria-label=\"Pages and sections\">
<form class=\"search\" role=\"search\" onsubmit=\"return false\">
<input id=\"search\" type=\"search\" placeholder=\"Search the members\" aria-label=\"Search the members\" autocomplete=\"off\">
<ul id=\"search-results\"></ul>
</form>
<p class=\"nav-title\">Pages</p>
<ul class=\"pages\">
${page_links}</ul>
${toc}</nav>
<main>
${body}</main>
<a class=\"to-top\" href=\"#top\">Back to top</a>
<script src=\"members.js\"></script>
<script src=\"search.js\"></script>
</body>
</html>
")
file(RENAME ${OUT}.part ${OUT})
