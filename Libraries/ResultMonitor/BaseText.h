#pragma once
// The pieces of a label's text: a fixed text ("static") or the text of one cell of a result
// view ("view": view name, column key, row number), the view opened for the label's merge or
// run and shared with every other reader of the same view.
//
// Thread: the GUI thread, as the client's views.

#include <cstdint>
#include <string>

#include "framework/views/TTViewObserver.h"

class QObject;

namespace ravelo {

class CRMComm;
class CXmlDocument;

class CBaseText {
public:
    explicit CBaseText(QObject* window) : m_pWindow(window) {}
    virtual ~CBaseText() = default;
    CBaseText(const CBaseText&) = delete;
    CBaseText& operator=(const CBaseText&) = delete;

    virtual void Serialize(CXmlDocument& document, bool read) = 0;
    virtual std::string GetText() = 0;
    virtual bool IsViewText() const = 0;
    // 0 a fixed text, 1 a view text.
    int GetType() const { return IsViewText() ? 1 : 0; }
    virtual std::string GetName() const = 0;
    virtual std::string GetColumn() const { return std::string(); }
    virtual int32_t GetRow() const { return -1; }
    virtual void SetRunId(int32_t) {}
    virtual void SetMergeId(int32_t) {}

protected:
    QObject* m_pWindow;
};

class CStaticText : public CBaseText {
public:
    CStaticText(QObject* window, std::string text) : CBaseText(window), m_text(std::move(text)) {}

    void Serialize(CXmlDocument& document, bool read) override;
    std::string GetText() override { return m_text; }
    bool IsViewText() const override { return false; }
    std::string GetName() const override { return m_text; }

private:
    std::string m_text;
};

class CViewText : public CBaseText, public CTTViewObserver {
public:
    // Opens its view at once.
    CViewText(CRMComm* views, QObject* window, std::string view, std::string column, int32_t row, int32_t id);
    ~CViewText() override;

    void Serialize(CXmlDocument& document, bool read) override;
    // The cell's text; empty without a view, row or cell.
    std::string GetText() override;
    bool IsViewText() const override { return true; }
    std::string GetName() const override { return m_view; }
    std::string GetColumn() const override { return m_column; }
    int32_t GetRow() const override { return m_nRow; }
    void SetRunId(int32_t id) override { SetId(id); }
    void SetMergeId(int32_t id) override { SetId(id); }
    void SetId(int32_t id);
    int32_t GetId() const { return m_nId; }
    // No view for an empty name or id -1.
    void OpenView();
    CTTView* GetOpenView() const { return m_pView; }

    void OnViewUpdate(int, CTTView&) override {}
    void OnViewDeleted(CTTView& view) override;

private:
    CRMComm* m_pViews;
    CTTView* m_pView = nullptr;
    std::string m_view;
    std::string m_column;
    int32_t m_nRow;
    int32_t m_nId;
};

}  // namespace ravelo
