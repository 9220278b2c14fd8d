#pragma once
// Every request the program queues, declared once: its type name and its
// fields, each with its tag and how its value is written. A sender builds a
// request from its struct (toRequest), a dispatcher reads the text back into
// the same struct (from), and the tests walk every declared request
// (AllRequests), so a sender, its reader and the tests cannot disagree on a
// name.
//
// Fields are found by their tags, in any order; where a tag stands twice the
// later element wins, as the card request has always been read. A required
// field that is missing, or a number that does not read as one, refuses the
// request with that field's tag: a value is never taken from another field's
// place, nor read as 0. Optional fields are std::optional and are written only
// when set. The texts built are those the queue has always carried, to the
// letter (tests pin them): text values are escaped by Request, numbers are
// "%d" and "%f".
#include "model/Request.h"

#include <QPoint>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace requests {

// Why a request text was refused.
struct Refusal
{
    enum class Reason
    {
        NotARequest,  // no element at all
        UnknownType,  // a type nobody declared (or that this reader does not take)
        MissingField, // a required field is not there
        BadField,     // a field's value does not read as its type
    };
    Reason reason = Reason::NotARequest;
    QString type;  // the type the text named
    QString field; // the tag of the missing or unreadable field
    QString value; // the unreadable value, for the log

    // One line for the log, naming the type and the field.
    QString describe() const;
};

// The program's log of refused requests: each refusal is one warning line.
// Requests are the program's own, so a refusal is a sender's mistake; it is
// logged for its developer and never shown to the learner.
void logRefusal(const Refusal &refusal);

// A request read into its struct, or the reason it was refused.
template <typename T>
class Parsed
{
public:
    Parsed(T value) : m_value(std::move(value)) {}
    Parsed(Refusal refusal) : m_refusal(std::move(refusal)) {}
    explicit operator bool() const { return m_value.has_value(); }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return &*m_value; }
    // Only meaningful when the read failed.
    const Refusal &refusal() const { return m_refusal; }

private:
    std::optional<T> m_value;
    Refusal m_refusal;
};

// How a field's value is written and read.
struct TextCodec
{
    using Value = QString;
    static void write(Request &out, const QString &tag, const QString &value) { out.Text(tag, value); }
    static std::optional<QString> read(const QString &text) { return text; }
};

// "%d"; reads back a whole 32-bit number and nothing else.
struct IntCodec
{
    using Value = std::int32_t;
    static void write(Request &out, const QString &tag, std::int32_t value) { out.Int(tag, value); }
    static std::optional<std::int32_t> read(const QString &text);
};

// "%f"; reads back any finite real.
struct RealCodec
{
    using Value = double;
    static void write(Request &out, const QString &tag, double value) { out.Real(tag, value); }
    static std::optional<double> read(const QString &text);
};

// A canvas position: written "%d" when whole, as the radar's pixel positions
// always are, else "%f"; read back as any finite real.
struct PositionCodec
{
    using Value = double;
    static void write(Request &out, const QString &tag, double value);
    static std::optional<double> read(const QString &text) { return RealCodec::read(text); }
};

// One field: its tag, its codec and the struct member it fills. A member of
// type std::optional<Codec::Value> makes the field optional.
template <typename Codec, typename S, typename M>
struct Field
{
    using codec = Codec;
    using member_type = M;
    const char16_t *tag;
    M S::*member;
};

template <typename S>
constexpr auto text(const char16_t *tag, QString S::*m) { return Field<TextCodec, S, QString>{tag, m}; }
template <typename S>
constexpr auto text(const char16_t *tag, std::optional<QString> S::*m)
{
    return Field<TextCodec, S, std::optional<QString>>{tag, m};
}
template <typename S>
constexpr auto integer(const char16_t *tag, std::int32_t S::*m) { return Field<IntCodec, S, std::int32_t>{tag, m}; }
template <typename S>
constexpr auto real(const char16_t *tag, double S::*m) { return Field<RealCodec, S, double>{tag, m}; }
template <typename S>
constexpr auto position(const char16_t *tag, std::optional<double> S::*m)
{
    return Field<PositionCodec, S, std::optional<double>>{tag, m};
}

// An optional point: x under its own tag, y in the element right after it,
// whatever that element's tag. The card request has always been read so;
// the wormholes write it as "<X>%d</X><Y>%d</Y>".
template <typename S>
struct PointField
{
    const char16_t *xTag;
    const char16_t *yTag; // the tag written; the reader does not look at it
    std::optional<QPoint> S::*member;
};
template <typename S>
constexpr auto point(const char16_t *xTag, const char16_t *yTag, std::optional<QPoint> S::*m)
{
    return PointField<S>{xTag, yTag, m};
}

// --- building and reading, for every struct below

namespace detail {

template <typename T>
struct IsOptional : std::false_type
{
};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type
{
};

inline QString tagOf(const char16_t *tag) { return QStringView(tag).toString(); }

template <typename S, typename Codec, typename M>
void writeField(Request &out, const S &s, const Field<Codec, S, M> &f)
{
    const M &value = s.*(f.member);
    if constexpr (IsOptional<M>::value) {
        if (value)
            Codec::write(out, tagOf(f.tag), *value);
    } else {
        Codec::write(out, tagOf(f.tag), value);
    }
}

template <typename S>
void writeField(Request &out, const S &s, const PointField<S> &f)
{
    if (const auto &p = s.*(f.member)) {
        out.Int(tagOf(f.xTag), p->x());
        out.Int(tagOf(f.yTag), p->y());
    }
}

Refusal refusal(Refusal::Reason reason, const RequestReader &r, const char16_t *tag, const QString &value = {});

// Reads one field into s; a refusal when it cannot.
template <typename S, typename Codec, typename M>
std::optional<Refusal> readField(const RequestReader &r, S &s, const Field<Codec, S, M> &f)
{
    const qsizetype at = r.LastIndexOf(QStringView(f.tag));
    if (at < 0) {
        if constexpr (IsOptional<M>::value)
            return std::nullopt;
        else
            return refusal(Refusal::Reason::MissingField, r, f.tag);
    }
    const QString text = r.ValueAt(at);
    auto value = Codec::read(text);
    if (!value)
        return refusal(Refusal::Reason::BadField, r, f.tag, text);
    s.*(f.member) = std::move(*value);
    return std::nullopt;
}

template <typename S>
std::optional<Refusal> readField(const RequestReader &r, S &s, const PointField<S> &f)
{
    const qsizetype at = r.LastIndexOf(QStringView(f.xTag));
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= r.Count())
        return refusal(Refusal::Reason::MissingField, r, f.yTag);
    const auto x = IntCodec::read(r.ValueAt(at));
    if (!x)
        return refusal(Refusal::Reason::BadField, r, f.xTag, r.ValueAt(at));
    const auto y = IntCodec::read(r.ValueAt(at + 1));
    if (!y)
        return refusal(Refusal::Reason::BadField, r, f.yTag, r.ValueAt(at + 1));
    s.*(f.member) = QPoint(*x, *y);
    return std::nullopt;
}

// A struct whose fields depend on each other names, in `lacking()`, the tag
// of a field its other fields call for but that is not there.
template <typename T>
const char16_t *lackingField(const T &request)
{
    if constexpr (requires { request.lacking(); })
        return request.lacking();
    else
        return nullptr;
}

} // namespace detail

// Why a text that no declared reader takes is refused: no request at all, or
// a type that is not the one asked for.
Refusal refuseType(const RequestReader &reader);

// The request text of `request`, on the queue as it has always stood.
template <typename T>
QString toRequest(const T &request)
{
    Request out{QStringView(T::kType)};
    std::apply([&](const auto &...f) { (detail::writeField(out, request, f), ...); }, T::fields());
    return out.ToString();
}

// The request read back: refused when the reader's type is not T's, or a
// required field is missing, or a value does not read.
template <typename T>
Parsed<T> from(const RequestReader &reader)
{
    if (reader.Type() != QStringView(T::kType))
        return refuseType(reader);
    T out{};
    std::optional<Refusal> refused;
    const auto readOne = [&](const auto &f) {
        if (!refused)
            refused = detail::readField(reader, out, f);
    };
    std::apply([&](const auto &...f) { (readOne(f), ...); }, T::fields());
    if (refused)
        return *refused;
    if (const char16_t *lacking = detail::lackingField(out))
        return detail::refusal(Refusal::Reason::MissingField, reader, lacking);
    return out;
}

// A request type's name as a template argument, so that one template can
// declare every request that carries nothing but its type.
template <std::size_t N>
struct TypeName
{
    char16_t chars[N];
    constexpr TypeName(const char16_t (&name)[N]) { std::copy_n(name, N, chars); }
};

// A request with no fields: its type is all it says.
template <TypeName Name>
struct BareRequest
{
    static constexpr const auto &kType = Name.chars;
    static constexpr auto fields() { return std::tuple{}; }
};

// --- the requests, in the order of the main window's request table

// The idea editor's width picker; the width is taken as 16-bit.
struct ChangeIdeaWidth
{
    static constexpr char16_t kType[] = u"ChangeIdeaWidth";
    std::int32_t width = 0;
    static constexpr auto fields() { return std::tuple{integer(u"W", &ChangeIdeaWidth::width)}; }
};

// A card window in test mode.
using TurnOffAutoShowModeIfActive = BareRequest<u"TurnOffAutoShowModeIfActive">;

// The Revision and Testing window's Auto timer.
using AutomaticStepAuto = BareRequest<u"AutomaticStepAuto">;

// Handled, though nothing sends it.
using DelayedStartTesting = BareRequest<u"DelayedStartTesting">;

// A card's offer of a test on opening.
using ChangeRevisionAndTestingToTestMode = BareRequest<u"ChangeRevisionAndTestingToTestMode">;

// The next-due search and the Revision and Testing window.
using ReviewDueForTestingColors = BareRequest<u"ReviewDueForTestingColors">;

// The Knowledge Tree's auto-save timer.
using NotifyTimeForStandardBackup = BareRequest<u"NotifyTimeForStandardBackup">;

struct ActivateDockWindow
{
    static constexpr char16_t kType[] = u"ActivateDockWindow";
    QString name;
    static constexpr auto fields() { return std::tuple{text(u"NameOfDockWindow", &ActivateDockWindow::name)}; }
};

// The Layout Library and the tutorial command.
struct LoadAndActivateLayout
{
    static constexpr char16_t kType[] = u"LoadAndActivateLayout";
    QString path;
    static constexpr auto fields() { return std::tuple{text(u"FilenameOfLayout", &LoadAndActivateLayout::path)}; }
};

using DoIdleProcessing = BareRequest<u"DoIdleProcessing">;

using ShowPracticeAnswerBox = BareRequest<u"ShowPracticeAnswerBox">;

// The Layout Library's close.
using DestroyLibrary = BareRequest<u"DestroyLibrary">;

// A card deleting itself; the card by its composite UID text.
struct DeleteCard
{
    static constexpr char16_t kType[] = u"DeleteCard";
    QString cardUid;
    static constexpr auto fields() { return std::tuple{text(u"UIDOfCard", &DeleteCard::cardUid)}; }
};

// The radar view: "HideRadar", or "Relocation" with the scroll position.
struct RadarClicked
{
    static constexpr char16_t kType[] = u"RadarClicked";
    QString operation;
    std::optional<double> left, top; // both with "Relocation" only
    static constexpr auto fields()
    {
        return std::tuple{text(u"OperationType", &RadarClicked::operation), position(u"Left", &RadarClicked::left),
                          position(u"Top", &RadarClicked::top)};
    }
    const char16_t *lacking() const
    {
        if (operation != u"Relocation")
            return nullptr;
        return !left ? u"Left" : !top ? u"Top" : nullptr;
    }
};

// The idea editor's face, size and shape at the caret.
struct UpdateTextFontFace
{
    static constexpr char16_t kType[] = u"UpdateTextFontFace";
    QString face;
    static constexpr auto fields() { return std::tuple{text(u"F", &UpdateTextFontFace::face)}; }
};

struct UpdateTextSize
{
    static constexpr char16_t kType[] = u"UpdateTextSize";
    std::int32_t points = 0;
    static constexpr auto fields() { return std::tuple{integer(u"S", &UpdateTextSize::points)}; }
};

struct UpdateIdeaData
{
    static constexpr char16_t kType[] = u"UpdateIdeaData";
    std::int32_t shape = 0;     // the idea's canvas object type
    std::int32_t fillStyle = 0;
    static constexpr auto fields()
    {
        return std::tuple{integer(u"OT", &UpdateIdeaData::shape), integer(u"FS", &UpdateIdeaData::fillStyle)};
    }
};

// A card window leaving test mode.
using FinishTestModeChanges = BareRequest<u"FinishTestModeChanges">;

// The template windows, when a drag out of them ends and begins.
using DroppedFromTemplateDlgThereforeChangeModesAndProcessOnce =
    BareRequest<u"DroppedFromTemplateDlgThereforeChangeModesAndProcessOnce">;

using DraggingFromTemplateDlgThereforeChangeModesAndProcessOnce =
    BareRequest<u"DraggingFromTemplateDlgThereforeChangeModesAndProcessOnce">;

// The Editor Options dialog.
using StartAnExampleChapter = BareRequest<u"StartAnExampleChapter">;

// The idea editor's context menu.
using OpenEditorOptions = BareRequest<u"OpenEditorOptions">;

// One command of the catalogue, run by the command executor.
struct DoCommand
{
    static constexpr char16_t kType[] = u"DoCommand";
    QString command;
    static constexpr auto fields() { return std::tuple{text(u"Cmd", &DoCommand::command)}; }
};

// Does nothing; the template windows get their commands directly.
using TemplateIdeaDefineForNew = BareRequest<u"TemplateIdeaDefineForNew">;

// The idea editor, after a card's first idea changed. The card travels as
// its composite UID text, never as its address.
struct UpdateCardTitleFromFirstText
{
    static constexpr char16_t kType[] = u"UpdateCardTitleFromFirstText";
    QString cardUid;
    static constexpr auto fields()
    {
        return std::tuple{text(u"CompUIDOfCard", &UpdateCardTitleFromFirstText::cardUid)};
    }
};

// Every mode change.
using UpdateKnowledgeTreePerMode = BareRequest<u"UpdateKnowledgeTreePerMode">;

// The colour picker: a swatch chosen, and " Add "; the popup type is the
// picker command's name ("fPickerTextColor" and its siblings).
struct Color
{
    static constexpr char16_t kType[] = u"Color";
    QString popupType;
    static constexpr auto fields() { return std::tuple{text(u"ColorPopupType", &Color::popupType)}; }
};

struct AddColor
{
    static constexpr char16_t kType[] = u"AddColor";
    QString popupType;
    static constexpr auto fields() { return std::tuple{text(u"ColorReferringTo", &AddColor::popupType)}; }
};

// The line width picker.
struct ChangeLineWidth
{
    static constexpr char16_t kType[] = u"ChangeLineWidth";
    double width = 0;
    static constexpr auto fields() { return std::tuple{real(u"W", &ChangeLineWidth::width)}; }
};

// Does nothing; nothing sends it.
using CtrlD = BareRequest<u"CtrlD">;

// The zoom picker, in per cent.
struct Zoom
{
    static constexpr char16_t kType[] = u"Zoom";
    std::int32_t percent = 0;
    static constexpr auto fields() { return std::tuple{integer(u"Z", &Zoom::percent)}; }
};

// A card window whose zoom changed.
using UpdateZoomFactor = BareRequest<u"UpdateZoomFactor">;

// Opens or activates a card: the wormholes (with the exit point), the
// Knowledge Tree, Results and Operations (with the idea), the Revision and
// Testing window (with the test it asks for) and the Back and Forward
// commands. Any StartTesting value asks for test mode.
struct ActivateCard
{
    static constexpr char16_t kType[] = u"ActivateCard";
    // Only the card is needed; the rest stays unset unless a sender names it.
    QString cardUid;
    std::optional<QString> ideaUid = std::nullopt;
    std::optional<QString> startTesting = std::nullopt; // "DueForTesting" or "ForcedTesting"
    std::optional<QPoint> at = std::nullopt;
    std::optional<QString> refersTo = std::nullopt; // "TopLeft"; unset is "CenterOnThisPoint"
    static constexpr auto fields()
    {
        return std::tuple{text(u"CompUIDOfCard", &ActivateCard::cardUid),
                          text(u"CompUIDOfIdea", &ActivateCard::ideaUid),
                          text(u"StartTesting", &ActivateCard::startTesting),
                          point(u"X", u"Y", &ActivateCard::at),
                          text(u"RefersTo", &ActivateCard::refersTo)};
    }
};

// The Knowledge Tree's rename of a card or a chapter.
struct ChangeTitle
{
    static constexpr char16_t kType[] = u"ChangeTitle";
    QString uid;
    QString name;
    static constexpr auto fields()
    {
        return std::tuple{text(u"CompUIDOfElement", &ChangeTitle::uid), text(u"NewName", &ChangeTitle::name)};
    }
};

// The card window's own queue, not the main window's: the card asks its
// window to open a clicked association's connector or arrow by its canvas
// handle.
struct OpenObject
{
    static constexpr char16_t kType[] = u"OpenObject";
    std::int32_t handle = 0;
    static constexpr auto fields() { return std::tuple{integer(u"ON", &OpenObject::handle)}; }
};

// Every declared request, for the tests that walk them all.
using AllRequests =
    std::tuple<ChangeIdeaWidth, TurnOffAutoShowModeIfActive, AutomaticStepAuto, DelayedStartTesting,
               ChangeRevisionAndTestingToTestMode, ReviewDueForTestingColors, NotifyTimeForStandardBackup,
               ActivateDockWindow, LoadAndActivateLayout, DoIdleProcessing, ShowPracticeAnswerBox, DestroyLibrary,
               DeleteCard, RadarClicked, UpdateTextFontFace, UpdateTextSize, UpdateIdeaData, FinishTestModeChanges,
               DroppedFromTemplateDlgThereforeChangeModesAndProcessOnce,
               DraggingFromTemplateDlgThereforeChangeModesAndProcessOnce, StartAnExampleChapter, OpenEditorOptions,
               DoCommand, TemplateIdeaDefineForNew, UpdateCardTitleFromFirstText, UpdateKnowledgeTreePerMode, Color,
               AddColor, ChangeLineWidth, CtrlD, Zoom, UpdateZoomFactor, ActivateCard, ChangeTitle, OpenObject>;

} // namespace requests
