/*
 * Keeps this run's held invoices in a deque, oldest at the front. Each taking operation that can
 * leave the queue empty checks for it and then calls emptied(), which ends the print-later choice.
 * markToPrint only changes each queued invoice's JustPrint flag.
 */
#include "invoice/HeldQueue.h"

#include "components/basic/Numbers.h"
#include "shell/api/ProgramState.h"
#include "shell/common/AppContext.h"

using namespace Qt::StringLiterals;

HeldQueue &HeldQueue::instance()
{
    return programState().record<HeldQueue>();
}

QString HeldQueue::nextFormName() const
{
    // The name uses the place the new invoice will take: with two queued, it is built from 3.
    return u"Form"_s + basic::strWhole(count() + 1);
}

void HeldQueue::queue(HeldForm form)
{
    m_forms.push_back(std::move(form));
}

HeldForm HeldQueue::takeOldest()
{
    // front() on an empty deque is undefined behaviour, so callers must check empty() first.
    HeldForm oldest = std::move(m_forms.front());
    m_forms.pop_front();
    if (m_forms.empty()) {
        emptied();
    }
    return oldest;
}

std::vector<HeldForm> HeldQueue::takeAll()
{
    std::vector<HeldForm> taken(std::make_move_iterator(m_forms.begin()),
                                std::make_move_iterator(m_forms.end()));
    m_forms.clear();
    // Called even when nothing was queued, so takeAll on an empty queue still ends the print-later
    // choice.
    emptied();
    return taken;
}

std::vector<HeldForm> HeldQueue::takeHeld(const std::vector<bool> &written)
{
    std::vector<HeldForm> taken;
    std::deque<HeldForm> kept;
    for (size_t i = 0; i < m_forms.size(); ++i) {
        // Places beyond the end of `written` count as false, so those invoices stay queued.
        if (i < written.size() && written[i]) {
            taken.push_back(std::move(m_forms[i]));
        } else {
            kept.push_back(std::move(m_forms[i]));
        }
    }
    m_forms = std::move(kept);
    if (m_forms.empty()) {
        emptied();
    }
    return taken;
}

void HeldQueue::markToPrint(bool print)
{
    for (HeldForm &form : m_forms) {
        form.invoice.JustPrint = print;
    }
}

void HeldQueue::emptied()
{
    m_printLater = false;
}
