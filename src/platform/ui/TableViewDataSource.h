/*
 * Interface through which an object tells a table its row count.
 */
#pragma once

namespace platform::ui {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRowsInTableView(TableView& tableView) = 0;
};

} // namespace platform::ui
