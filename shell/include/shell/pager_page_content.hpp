#pragma once
// What a pager page holds that loads its pictures when the page is shown and lets them go when it
// is left (the drawings library's picture fillers). The pager finds these below its pages.

namespace shell {

class PagerPageContent {
public:
    virtual ~PagerPageContent() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

} // namespace shell
