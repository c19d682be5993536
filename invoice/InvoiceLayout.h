#pragma once

#include "shell/rules/Invoice.h"

#include <QDate>

namespace pages {
class PageBuilder;
} // namespace pages

// The printed form of an invoice on a portrait letter page: the sender's letterhead, "INVOICE" with
// its number and date, the client, the order table, the lines with their heading, the totals with
// their captions and the closing lines. The first page holds ten lines; each further page holds 26
// under the header "INVOICE CONTINUED", the totals standing on the last page; pages are numbered in
// the footer ("Page 2 of 3") when there is more than one. Every text is laid as it is stored:
// "|" and ";" in a text are text.
namespace invoicelayout {

// How the lines of an invoice of `lines` lines fall on its pages: the number of lines on each page.
// The page that carries the totals holds at most 25 lines (the first page at most 10).
std::vector<int> linesPerPage(int lines);

// Lays `invoice` out as a new document on `form`, dated `today`, and finishes it.
void GetForm(const Invoice &invoice, pages::PageBuilder &form, const QDate &today);

} // namespace invoicelayout
