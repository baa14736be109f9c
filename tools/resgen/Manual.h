#pragma once

#include <string>

// The program's own manual. Its pages are written in Markdown in docs/manual,
// where they also read on the repository's pages, and become the HTML pages
// in "Manual" below the resource folder that the help page and the status
// bar open in the desktop's browser.

// The Markdown the pages use as HTML: headings, paragraphs, lists, tables,
// code, strong and emphasised text, and links, where a link to another
// page's Markdown goes to that page's HTML file.
std::string MarkdownToHtml(const std::string& markdown);

// Every page of the sources folder written into the resource folder; false,
// with a message, when a page is missing or cannot be written.
bool WriteManual(const std::string& sources, const std::string& resources);
