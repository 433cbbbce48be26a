#pragma once

#include <memory>
#include <string>
#include <vector>

#include "indesign/automation.h"

struct HostState;
struct OpenDocument;

// The layout of a document: text frames, tables, pages and spreads.

namespace standin {

ObjectRef makeFrame(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, int frame, std::string path);
ObjectRef makeTable(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, int table, std::string path);
ObjectRef makePage(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                   int page, std::string path);
ObjectRef makeSpread(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                     int spread, std::string path);

/// The pages member of a document or spread: the collection of `pages`, or with an index
/// argument its item.
Variant pagesMember(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    const std::string& ownerPath, const std::string& owner, std::vector<int> pages,
                    const VariantArgs& args);

} // namespace standin
