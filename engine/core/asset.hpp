#pragma once
// Base of every data asset and media file. Assets load once, are shared, and live as long as their store.
#include <string>

namespace eng {

class LoadReport;

class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& assetId() const { return assetId_; }   // path under assets/ without its extension
  void setAssetId(std::string id) { assetId_ = std::move(id); }
  // Runs once all fields are in: clamp, reject, and report.
  virtual void validate(LoadReport&) {}

 private:
  std::string assetId_;
};

}  // namespace eng
