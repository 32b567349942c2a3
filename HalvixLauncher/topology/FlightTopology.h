#pragma once
// The topology diagram: a client column, the relay hub and a machine column, composed on every paint
// from a FlightTopologyModel, with a 60 Hz frame step while the diagram can be seen, pointer and keyboard
// handling (open, select, reorder, menus) and accessibility elements for its cards and rows.
// Each frame step measures the next picture (PaintProbe) and repaints only where it differs from the one on
// screen: nothing when nothing moved, the hub and the moving dots at rest.
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "kit/KitFocusRing.h"
#include "kit/PaintProbe.h"
#include "kit/core/DynamicColor.h"
#include "topology/core/FlightTopologyModel.h"
#include "topology/TopologyDots.h"
#include "topology/TopologyLayer.h"
#include "topology/core/FlightTopologyTexts.h"
#include "topology/core/StarCursor.h"

class DisplayLink;
class QMenu;
class QPainter;
class QSettings;

class FlightTopology : public QWidget, public KitFocusShape {
  Q_OBJECT
 public:
  // `model` and `defaults` (where reordered columns are saved) outlive the view.
  FlightTopology(FlightTopologyModel& model, QSettings& defaults, QWidget* parent = nullptr);
  ~FlightTopology() override;

  FlightTopologyModel& model() { return model_; }
  bool usesDarkAppearance() const;
  // Shown, exposed, not minimised, no hidden ancestor and something of it on screen.
  bool animationVisible() const;
  void motionChanged();
  void setRelayState(FlightRelayState state);

  // The node drawer placed over the diagram by its page; offered last to assistive technology while shown.
  void setDrawerView(QWidget* drawer) { drawerView_ = drawer; }
  QWidget* drawerView() const { return drawerView_; }

  // The cards of the latest paint, which the pointer is tested against.
  const std::vector<StarNode>& nodesDrawn() const { return nodesDrawn_; }
  // The caption lines under the hub as the latest paint of them showed them: the text and the box its glyphs take.
  struct HubCaptionLine {
    QString text;
    QRectF box;
  };
  const std::vector<HubCaptionLine>& hubCaptionsDrawn() const { return hubCaptionsDrawn_; }

  // Interaction entry points (also reached through menus and accessibility).
  void openNode(const StarNode& card);
  void closeDrawer();
  void showGroupMenu(const StarNode& group);
  // Pressing a card or a row as a click does; what assistive technology and the keyboard press. The card is
  // looked up in the layout of now: a group card offers its cards, another opens or closes; one no longer laid
  // out does nothing. A row selects its conversation or folder.
  void pressCard(const QString& id, bool left);
  void pressRow(bool left, const QString& rowId, const QString& text);
  void performMenuItem(const StarMenuItem& item);
  // The menus as they would pop up; tests read them without a popup.
  std::vector<StarMenuItem> contextMenuAt(QPointF point) const;
  QMenu* buildMenu(const std::vector<StarMenuItem>& items, QWidget* parent);
  // The tooltip the pointer at `point` shows, as plain text.
  QString tooltipAt(QPointF point) const;

  // Paints the whole diagram as it looks now (also used to render it into an image).
  void draw(QPainter& painter);
  // The frame clock: frames come while the diagram can be seen.
  const DisplayLink& displayLink() const { return *link_; }
  // What the latest frame cost this view, in seconds of this thread's processor time: the frame step, measuring
  // the picture and painting this view, without the other views Qt paints in the same pass. Measured only while
  // DisplayLink measures frame costs (benchmarks).
  double lastOwnFrameCpuTime() const { return ownFrameCpuTime_; }

  // The card or row that has the keyboard (none without cards, and none before the diagram first had the focus or
  // a click); the focus ring goes round it while the keyboard is in use.
  const std::optional<StarCursor>& keyboardCursor() const { return cursor_; }
  // The diagram draws its ring itself, as a part of its picture.
  QPainterPath focusRingMask() const override { return {}; }

  // The menu last shown (for tests; the popup itself is not waited for).
  std::vector<StarMenuItem> lastMenu;
  // Shows menus as popups; tests switch it off and read lastMenu.
  bool popupMenus = true;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  bool event(QEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void wheelEvent(QWheelEvent*) override;

 private:
  friend class FlightTopologyAccessible;
  // A route at rest, kept in the still layer.
  struct Strand {
    StarCurve curve;
    QColor colour;  // at full focus
    double width;
  };
  // Resting strands of cards that share one focus alpha, and that alpha.
  struct StrandGroup {
    QString role;  // "rest", "previous" or "hovered"
    double alpha;
    std::vector<Strand> strands;
  };
  // Where a route meets the hub, with its card's focus alpha.
  struct Port {
    QPointF at;
    double alpha;
  };
  // One display frame: the model's frame step, then a repaint of what changed on screen.
  void frame();
  void showFrame();
  // Repaints `region` at once (the frame's picture), keeping apart what painting other views costs.
  void repaintFrame(const QRegion& region);
  void sightChanged(bool seen);
  // Something the drawing reads changed outside a frame step: the next frame finds what it changed.
  void pictureChanged();
  // What a picture is made of beyond the model, worked out once however many rectangles of it are painted.
  struct Scene {
    double time = 0;  // the moment shown
    FlightLayout layout;
    std::vector<StrandGroup> groups;
    std::vector<Port> ports;
    QByteArray backgroundKey;
    QByteArray stillKey;
  };
  Scene scene(double time);
  void paint(QPainter& painter, const Scene& scene);
  void paintRegion(const QRegion& region);
  // Paints the diagram as it is at media time `now`.
  void draw(QPainter& painter, double now);
  // Starts a part of the picture; false when the part lies outside the rectangle being repainted.
  bool part(QPainter& painter, QStringView kind, QStringView id = {}) const;
  // Whether what is drawn within `area` (view coordinates) can show in the rectangle being repainted.
  bool reaches(const QRectF& area) const;
  std::vector<StrandGroup> stillStrands(const FlightLayout& layout) const;
  void drawStrands(QPainter& p, const StrandGroup& group);
  std::vector<Port> hubPorts(const FlightLayout& layout) const;
  void drawBackground(QPainter& p, const FlightLayout& layout);
  void drawRoutes(QPainter& p, const FlightLayout& layout);
  void drawPackets(QPainter& p, const FlightLayout& layout);
  void drawHubStill(QPainter& p, const FlightLayout& layout, const std::vector<Port>& ports);
  void drawHub(QPainter& p, const FlightLayout& layout);
  void drawNode(QPainter& p, const StarNode& card, bool compact, const QRectF& band);
  void drawCardFace(QPainter& p, const StarNode& card, bool compact, const QStringList& rows,
                    std::optional<QColor> edge);
  QStringList cardRowTexts(const StarNode& card) const;
  void drawLabels(QPainter& p, const FlightLayout& layout);
  // One caption line, kept as a layer under `slot` while its text, font, colour and place stay.
  void drawCaption(QPainter& p, const QString& slot, const QRectF& rect, const QString& text, const QFont& font,
                   const QColor& colour, Qt::Alignment align);
  const StarNode* cardAt(QPointF point) const;
  // The cards of a new picture lie elsewhere than those of the last one: once painted, the hover goes to the card
  // now under the resting pointer (no event comes for cards that move under it).
  void cardsMoved(const std::vector<StarNode>& drawn, const std::vector<StarNode>& next);
  void hoverWherePointerRests();
  void dragTo(QPointF point);
  // The keyboard: the cursor carried into the layout of now, moved (its column scrolled to show it), pressed, and
  // its card's menu.
  std::optional<StarCursor> cursorNow(const FlightLayout& layout) const;
  void moveCursor(const StarCursor& to);
  void revealCursor();
  void pressCursor();
  void showCursorMenu();
  void drawKeyboardRing(QPainter& p, const FlightLayout& layout);
  void saveOrder(bool left);
  QColor colour(const DynColor& c, double alpha = 1) const;
  double flashFactor(const QString& id, double now) const;
  // The moment a packet is drawn at: a packet that timed out after the frame's moment has just timed out.
  double packetTime(const StarPacket& packet) const;

  FlightTopologyModel& model_;
  QSettings& defaults_;
  DisplayLink* link_;
  double frameTime_;  // the media time of the latest frame: paints between frames show that moment
  double drawTime_ = 0;  // the moment the drawing under way shows
  bool steppingFrame_ = false;
  QTimer stillWake_;  // while frames stand still: the moment the picture changes by itself
  std::unique_ptr<PaintProbe> probe_;  // measures each frame's picture
  PaintProbe::Record shown_;  // what the screen shows (empty: unknown)
  QRegion carried_;  // painted outside a frame's request, perhaps from another picture: repainted next frame
  static constexpr int kMostFrameRects = 6;
  // A frame that would repaint this share of the view or more paints it all in one pass, and the next frames
  // (half a second) paint it all without measuring: the rectangles of a busy picture cost more, one by one, than
  // the whole picture does at once, and measuring it only adds to that.
  static constexpr double kBusyShare = 0.4;
  static constexpr int kWholeFramesWhenBusy = 30;
  int wholeFramesLeft_ = 0;
  std::vector<QRect> frameRects_;  // the rectangles the frame under way repaints
  std::optional<Scene> frameScene_;  // the picture the frame under way measured and paints
  std::unordered_map<std::uint64_t, QRect> partBounds_;  // device rectangles of the parts of the picture on screen
  std::optional<QRectF> cullRect_;  // while a frame's rectangle is painted: it, in device pixels
  double ownFrameCpuTime_ = 0;
  double ownPaintCpuTime_ = 0;  // this view's paints within the repaint under way
  double othersPaintCpuTime_ = 0;  // other views painted in this frame's repaints
  std::vector<StarNode> nodesDrawn_;
  std::optional<QPointF> pointer_;  // where the pointer rests over the diagram itself, while it does
  bool hoverPending_ = false;
  std::optional<StarCursor> cursor_;
  std::optional<StarNode> dragNode_;
  QPointF dragStart_;
  bool draggingNode_ = false;
  QPointer<QWidget> drawerView_;
  Appearance appearance_ = Appearance::darkAqua;  // resolved once per paint
  TopologyLayer stillLayer_;  // background, resting routes, the hub's still rings and ports
  TopologyLayer backgroundLayer_;  // fill, dot grid and vignette, under the still layer
  QHash<QString, TopologyLayer> strandLayers_;  // resting strands at full focus, by group
  TopologyLayer hubLayer_;  // the hub's glow and still rings
  QHash<QString, TopologyLayer> cardLayers_;  // card faces by card id, for the cards of the latest paint
  QHash<QString, TopologyLayer> captionLayers_;  // headings, status lines and "more" notes by slot
  std::vector<HubCaptionLine> hubCaptionsDrawn_;
  TopologyDots dots_;
};
