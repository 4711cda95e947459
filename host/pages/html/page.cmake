# cmake -DCMARK=cmark-gfm -DMD=page.md -DOUT=page.html -DTITLE=... -P page.cmake
# One HTML page from one Markdown page, with GitHub's dialect (tables,
# autolinks) and the raw HTML anchors the pages carry. Links between the
# Markdown pages are made links between the HTML pages beside each other:
# README.md is index.html, ../dialect.md (install, plughost) dialect.html,
# NAME.md and, from docs/, api/NAME.md NAME.html.
execute_process(COMMAND ${CMARK} --unsafe --extension table --extension autolink ${MD}
  OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CMARK} could not read ${MD}")
endif()
string(REGEX REPLACE "href=\"README\\.md" "href=\"index.html" body "${body}")
string(REGEX REPLACE "href=\"\\.\\./(dialect|install|plughost)\\.md" "href=\"\\1.html" body "${body}")
string(REGEX REPLACE "href=\"api/" "href=\"" body "${body}")
string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md" "href=\"\\1.html" body "${body}")
file(WRITE ${OUT}.part "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${TITLE}</title>
<link rel=\"stylesheet\" href=\"style.css\">
</head>
<body>
<main>
${body}</main>
</body>
</html>
")
file(RENAME ${OUT}.part ${OUT})
