// Every declared request: what its struct builds reads back into the same
// values, the texts are those the queue has always carried, and a text that
// lacks a field, holds an unreadable one or names another type is refused
// with the reason, never read as a default.
#include "model/Requests.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>

namespace {

using requests::Refusal;

template <typename T>
struct IsOptional : std::false_type
{
};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type
{
};

// A value for the n-th field that no other field of the request holds; texts
// carry the characters the builder must escape.
template <typename V>
V sample(int n)
{
    if constexpr (std::is_same_v<V, QString>)
        return QStringLiteral("v%1 <b> & <RequestType>").arg(n);
    else if constexpr (std::is_same_v<V, std::int32_t>)
        return -1000 - n;
    else if constexpr (std::is_same_v<V, QPoint>)
        return QPoint(10 + n, -20 - n);
    else
        return 0.25 + n; // a real and a position with a fraction
}

template <typename F>
constexpr bool isPoint = !requires { typename F::codec; };

template <typename S, typename F>
void fill(S &s, const F &f, int n)
{
    if constexpr (isPoint<F>) {
        s.*(f.member) = sample<QPoint>(n);
    } else {
        using M = std::remove_reference_t<decltype(s.*(f.member))>;
        if constexpr (IsOptional<M>::value)
            s.*(f.member) = sample<typename M::value_type>(n);
        else
            s.*(f.member) = sample<M>(n);
    }
}

template <typename S, typename F>
bool isRequired(const F &)
{
    if constexpr (isPoint<F>)
        return false;
    else
        return !IsOptional<typename F::member_type>::value;
}

// A request of type T with every field set (optional ones too when `all`).
template <typename T>
T filled(bool all)
{
    T t{};
    int n = 0;
    std::apply([&](const auto &...f) { ((all || isRequired<T>(f) ? fill(t, f, n++) : void(++n)), ...); },
               T::fields());
    return t;
}

template <typename T>
bool sameFields(const T &a, const T &b)
{
    return std::apply([&](const auto &...f) { return ((a.*(f.member) == b.*(f.member)) && ...); }, T::fields());
}

// The text of `t` without the element of required field `skip`.
template <typename T>
QString builtWithout(const T &t, int skip)
{
    Request out{QStringView(T::kType)};
    int n = 0;
    std::apply([&](const auto &...f) { ((n++ == skip ? void() : requests::detail::writeField(out, t, f)), ...); },
               T::fields());
    return out.ToString();
}

template <typename T>
void checkOne(QSet<QString> &types)
{
    const QString type = QStringView(T::kType).toString();
    SCOPED_TRACE(type.toStdString());
    EXPECT_FALSE(types.contains(type)) << "declared twice";
    types.insert(type);
    for (const bool all : {true, false}) {
        const T sent = filled<T>(all);
        const QString text = toRequest(sent);
        EXPECT_TRUE(text.startsWith(Request::kOpening + type + QStringLiteral("</RequestType>")));
        const auto read = requests::from<T>(RequestReader(text));
        ASSERT_TRUE(read) << read.refusal().describe().toStdString();
        EXPECT_TRUE(sameFields(*read, sent)) << text.toStdString();
    }
    // Each required field missing refuses the request with its tag.
    const T sent = filled<T>(true);
    int n = 0;
    std::apply(
        [&](const auto &...f) {
            [[maybe_unused]] const auto check = [&](const auto &field, int at) {
                using F = std::decay_t<decltype(field)>;
                if constexpr (!isPoint<F>) {
                    if (!isRequired<T>(field))
                        return;
                    const auto read = requests::from<T>(RequestReader(builtWithout(sent, at)));
                ASSERT_FALSE(read) << at;
                EXPECT_EQ(read.refusal().reason, Refusal::Reason::MissingField);
                EXPECT_EQ(read.refusal().field, QStringView(field.tag).toString());
                EXPECT_EQ(read.refusal().type, type);
                }
            };
            (check(f, n++), ...);
        },
        T::fields());
}

TEST(Requests, EveryDeclaredRequestReadsBackWhatItBuiltAndNeedsItsRequiredFields)
{
    QSet<QString> types;
    std::apply([&](auto... t) { (checkOne<decltype(t)>(types), ...); }, requests::AllRequests{});
    EXPECT_EQ(types.size(), qsizetype(std::tuple_size_v<requests::AllRequests>));
}

// The texts other code and stored expectations rely on, to the letter.
TEST(Requests, BuildTheTextsTheQueueHasAlwaysCarried)
{
    requests::ActivateCard wormhole{QStringLiteral("17000000001000")};
    wormhole.at = QPoint(120, -40);
    wormhole.refersTo = QStringLiteral("TopLeft");
    requests::ActivateCard due{QStringLiteral("1-2")};
    due.startTesting = QStringLiteral("DueForTesting");
    const struct
    {
        QString built;
        const char *expected;
    } cases[] = {
        {toRequest(wormhole), "<RequestType>ActivateCard</RequestType><CompUIDOfCard>17000000001000</CompUIDOfCard>"
                              "<X>120</X><Y>-40</Y><RefersTo>TopLeft</RefersTo>"},
        {toRequest(due), "<RequestType>ActivateCard</RequestType><CompUIDOfCard>1-2</CompUIDOfCard>"
                         "<StartTesting>DueForTesting</StartTesting>"},
        {toRequest(requests::ActivateCard{QStringLiteral("1-2"), QStringLiteral("3-4")}),
         "<RequestType>ActivateCard</RequestType><CompUIDOfCard>1-2</CompUIDOfCard><CompUIDOfIdea>3-4</CompUIDOfIdea>"},
        {toRequest(requests::DoCommand{QStringLiteral("FileSave")}),
         "<RequestType>DoCommand</RequestType><Cmd>FileSave</Cmd>"},
        {toRequest(requests::ChangeLineWidth{2.25}), "<RequestType>ChangeLineWidth</RequestType><W>2.250000</W>"},
        {toRequest(requests::RadarClicked{QStringLiteral("Relocation"), 12.0, -3.0}),
         "<RequestType>RadarClicked</RequestType><OperationType>Relocation</OperationType>"
         "<Left>12</Left><Top>-3</Top>"},
        {toRequest(requests::RadarClicked{QStringLiteral("HideRadar"), {}, {}}),
         "<RequestType>RadarClicked</RequestType><OperationType>HideRadar</OperationType>"},
        {toRequest(requests::UpdateIdeaData{2, 9}), "<RequestType>UpdateIdeaData</RequestType><OT>2</OT><FS>9</FS>"},
        {toRequest(requests::ChangeTitle{QStringLiteral("1-2"), QStringLiteral("a<b&c")}),
         "<RequestType>ChangeTitle</RequestType><CompUIDOfElement>1-2</CompUIDOfElement><NewName>a&lb&ac</NewName>"},
        {toRequest(requests::OpenObject{-2147483647 - 1}), "<RequestType>OpenObject</RequestType><ON>-2147483648</ON>"},
        {toRequest(requests::NotifyTimeForStandardBackup{}), "<RequestType>NotifyTimeForStandardBackup</RequestType>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected)) << c.expected;
}

struct RefusalCase
{
    const char *text;
    Refusal::Reason reason;
    const char *field;
};

// Each text, read as a `Request`, is refused for the case's reason and field.
template <typename Request, std::size_t N>
void expectRefused(const RefusalCase (&cases)[N])
{
    for (const RefusalCase &c : cases) {
        const auto read = requests::from<Request>(RequestReader(QString::fromUtf8(c.text)));
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.refusal().reason, c.reason) << c.text;
        EXPECT_EQ(read.refusal().field, QString::fromUtf8(c.field)) << c.text;
    }
}

TEST(Requests, ATextThatDoesNotReadIsRefusedWithItsReason)
{
    using R = Refusal::Reason;
    const RefusalCase deleteCases[] = {
        {"<RequestType>DeleteCrad</RequestType><UIDOfCard>1-2</UIDOfCard>", R::UnknownType, ""},
        {"<RequestType>DeleteCard</RequestType><UIDOfCrad>1-2</UIDOfCrad>", R::MissingField, "UIDOfCard"},
        {"no request at all", R::NotARequest, ""},
        {"", R::NotARequest, ""},
    };
    expectRefused<requests::DeleteCard>(deleteCases);
    const RefusalCase numberCases[] = {
        {"<RequestType>Zoom</RequestType>", R::MissingField, "Z"},
        {"<RequestType>Zoom</RequestType><Z></Z>", R::BadField, "Z"},
        {"<RequestType>Zoom</RequestType><Z>12abc</Z>", R::BadField, "Z"},
        {"<RequestType>Zoom</RequestType><Z>4294967296</Z>", R::BadField, "Z"},
    };
    expectRefused<requests::Zoom>(numberCases);
    const auto nan = requests::from<requests::ChangeLineWidth>(
        RequestReader(QStringLiteral("<RequestType>ChangeLineWidth</RequestType><W>nan</W>")));
    ASSERT_FALSE(nan);
    EXPECT_EQ(nan.refusal().describe(), QStringLiteral("request refused: ChangeLineWidth has an unreadable W \"nan\""));
}

template <typename T>
requests::Parsed<T> readAs(const char *text)
{
    return requests::from<T>(RequestReader(QString::fromUtf8(text)));
}

// Fields are found by their tags in any order, the later of two winning; a
// relocation of the radar needs both its coordinates; the card request's y is
// the element after its x, whatever that element's tag.
TEST(Requests, FieldsAreFoundByTagWithTheDeclaredExceptions)
{
    const auto radar = readAs<requests::RadarClicked>(
        "<RequestType>RadarClicked</RequestType><Top>40</Top><Left>12.5</Left>"
        "<OperationType>Relocation</OperationType>");
    ASSERT_TRUE(radar);
    EXPECT_EQ(radar->left, 12.5);
    EXPECT_EQ(radar->top, 40.0);
    const auto lacking = readAs<requests::RadarClicked>(
        "<RequestType>RadarClicked</RequestType><OperationType>Relocation</OperationType><Top>4</Top>");
    ASSERT_FALSE(lacking);
    EXPECT_EQ(lacking.refusal().field, QStringLiteral("Left"));

    const auto card = readAs<requests::ActivateCard>(
        "<RequestType>ActivateCard</RequestType><X>1</X><Why>2</Why><CompUIDOfCard>1-2</CompUIDOfCard>"
        "<RefersTo>A</RefersTo><RefersTo>TopLeft</RefersTo>");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cardUid, QStringLiteral("1-2"));
    EXPECT_EQ(card->at, QPoint(1, 2));
    EXPECT_EQ(card->refersTo, QStringLiteral("TopLeft"));
    EXPECT_FALSE(card->startTesting);
    const auto noY = readAs<requests::ActivateCard>(
        "<RequestType>ActivateCard</RequestType><CompUIDOfCard>1-2</CompUIDOfCard><X>1</X>");
    ASSERT_FALSE(noY);
    EXPECT_EQ(noY.refusal().field, QStringLiteral("Y"));
}

// A request built by hand somewhere else would escape the declarations, and
// with them the checks above: no product file but the two request headers'
// own sources makes a Request.
TEST(Requests, NoProductFileBuildsARequestByHand)
{
    const QRegularExpression built(QStringLiteral(R"(\bRequest(\s+\w+)?\s*[({])"));
    QStringList found;
    for (const char *folder : {"platform", "model", "controller", "editor", "tools", "setup", "app", "capture", "player"}) {
        QDirIterator it(QStringLiteral(QB_SOURCE_DIR "/") + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(u"model/Request.cpp") || path.endsWith(u"model/Request.h") ||
                path.endsWith(u"model/Requests.h"))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            if (QString::fromUtf8(file.readAll()).contains(built))
                found << path.mid(int(qstrlen(QB_SOURCE_DIR)) + 1);
        }
    }
    EXPECT_EQ(found, QStringList{});
}

} // namespace
