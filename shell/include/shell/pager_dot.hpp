#pragma once
// A pager's page dot that knows its page's title and subtitle: the pager asks the dot of the page
// shown to put them on screen (through NavigationSystemBtwPanels::ShowText).

namespace shell {

class PagerDot {
public:
    virtual ~PagerDot() = default;
    virtual void ShowNavigationSystemText() = 0;
};

} // namespace shell
