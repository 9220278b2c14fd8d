QuillarborDockLayout	1
# The built-in arrangement of the study program's main window (layout
# "#107"). It is also the catalogue of every tool, menu and popup: a tool's
# name is the command the main window runs when it is chosen. Fields are
# separated by tabs; see platform/docking/DockLayoutStream.h.


# File
tool	FileNewChapter	button	&New Chapter			document-new
tool	FileOpen	button	&Open Chapters...			document-open
tool	FileOpenAdditional	button	Open &Additional Chapters...			
tool	FileOpenLibrary	button	Layout &Library...			
tool	FileSave	button	&Save All	Ctrl+S		document-save
tool	FileSaveAs	button	Save Chapter &As...			document-save-as
tool	FileSaveLayout	button	Save La&yout...			
tool	FileCloseAll	button	&Close All			window-close
tool	FileNewCardAfter	button	New Card A&fter	Ctrl+N		
tool	FileNewCardBefore	button	New Card &Before			
tool	FileNewCardAsChild	button	New Card as C&hild			
tool	FileBack	button	&Back	Alt+Left		go-previous
tool	FileForward	button	&Forward	Alt+Right		go-next
tool	FileSearch	button	Sea&rch...	Ctrl+F		edit-find
tool	FileExport	button	E&xport as Web Pages...			
tool	FilePrint	button	&Print...			document-print
tool	MRUFileList1	list	Recent C&hapters			
tool	FileExit	button	E&xit	Ctrl+Q		application-exit
tool	FileMemoryTool	button	Memory Tool			
tool	FileOpenAll	button	Open All			
tool	FileSaveAll	button	Save All			
tool	FileNewCardChild	button	New Child Card			
tool	FileOther	button	Other			

# Edit
tool	EditUndo	button	&Undo	Ctrl+Z		edit-undo
tool	EditRedo	button	&Redo	Ctrl+Y		edit-redo
tool	EditCut	button	Cu&t	Ctrl+X		edit-cut
tool	EditCopy	button	&Copy	Ctrl+C		edit-copy
tool	EditPaste	button	&Paste	Ctrl+V		edit-paste
tool	EditAutoArrange	button	&Auto Arrange	Ctrl+O		
tool	EditCentreViewOnFirst	button	Centre on &First Idea			
tool	EditRadarView	popup	Radar &View		fPickerRadarViewNavigate	
tool	EditZoomPopup	popup	&Zoom		fPickerCardZoom	zoom-in
tool	EditZoom50	button	50%			
tool	EditZoom75	button	75%			
tool	EditZoom100	button	100%			zoom-original
tool	EditZoom150	button	150%			
tool	EditZoom200	button	200%			

# View
tool	ViewTabbedMDI	button	Switch &Tabbed/Windowed Cards			
tool	ViewDeleteExcessiveOpenChildWindows	button	Close &Excess Card Windows			
tool	ViewReloadDefault	button	&Reset Workspace			

# Ideas
tool	ChildNewIdeaDown	button	New Idea &Below	Ctrl+D		
tool	ChildNewIdeaTop	button	New Idea &Above	Ctrl+T		
tool	ChildNewIdeaLeft	button	New Idea &Left	Ctrl+L		
tool	ChildNewIdeaRight	button	New Idea &Right	Ctrl+R		
tool	ChildNewIdeaMore	button	New &Sibling Idea	Ctrl+M		
tool	ChildNewIdeaParent	button	Go to &Parent Idea	Ctrl+P		
tool	IdeaEditShapeCombo	combo	Idea S&hape			
tool	IdeaEditFillStyleCombo	combo	Idea F&ill			
tool	IdeaEditColorPopup	popup	Idea &Colour		fPickerIdeaColor	
tool	IdeaEditWidth	popup	Idea &Width		fPickerIdeaWidth	
tool	IdeaEditDefineThisAsTemplate	button	Make Template &Idea			
item	IdeaEditShapeCombo	IdeaEditShapeRectangle	Rectangle
item	IdeaEditShapeCombo	IdeaEditShapeRoundedRectangle	Rounded Rectangle
item	IdeaEditShapeCombo	IdeaEditShapeEllipse	Ellipse
select	IdeaEditShapeCombo	1
item	IdeaEditFillStyleCombo	IdeaFillStyleSolid	Solid
item	IdeaEditFillStyleCombo	IdeaFillStyleGradient	Gradient
item	IdeaEditFillStyleCombo	IdeaFillStyleTransparent	Transparent
select	IdeaEditFillStyleCombo	1

# Enhancers
tool	IdeaEnhancersPen	button	&Pen			
tool	IdeaEnhancersLine	button	&Line			
tool	IdeaEnhancerLineArrow	button	Line with &Arrow			
tool	IdeaEnhancersPolyline	button	P&olyline			
tool	IdeaEnhancerPolylineArrow	button	Polyline with A&rrow			
tool	IdeaEnhancersCurve	button	&Curve			
tool	IdeaEnhancersRectangleHollow	button	Rectan&gle			
tool	IdeaEnhancersRectangleFilled	button	Filled Rectangl&e			
tool	IdeaEnhancersOvalHollow	button	O&val			
tool	IdeaEnhancersOvalFilled	button	Filled Ova&l			
tool	IdeaEnhancersText	button	&Text			
tool	IdeaEnhancersFill	button	F&ill			
tool	IdeaEnhancersImageImport	button	&Import Image...			
tool	IdeaEnhancersSound	button	&Sound...			
tool	IdeaEnhancersComplexSound	button	Record So&und...			
tool	IdeaEnhancersHyperlink	button	&Hyperlink or Wormhole			
tool	IdeaEnhancersLineWidthPopup	popup	Line &Width		fPickerLineWidth	
tool	IdeaEnhancersLineColorPopup	popup	Line Colo&ur		fPickerLineColor	
tool	IdeaEnhancersFillColorPopup	popup	Fill Colou&r		fPickerFillColor	
tool	IdeaEnhancersFinish	button	&Finish Enhancing			

# Text
tool	TextEditFontCombo	combo	&Font			
tool	TextEditSizeCombo	combo	&Size			
tool	TextEditBold	button	&Bold	Ctrl+B		format-text-bold
tool	TextEditItalic	button	&Italic	Ctrl+I		format-text-italic
tool	TextEditUnderline	button	&Underline	Ctrl+U		format-text-underline
tool	TextEditSuperscript	button	Su&perscript			
tool	TextEditSubscript	button	Subs&cript			
tool	TextEditNormalise	button	&Normal Baseline			
tool	TextEditLeft	button	Align &Left			format-justify-left
tool	TextEditCenter	button	Align C&entre			format-justify-center
tool	TextEditRight	button	Align &Right			format-justify-right
tool	TextEditList	button	Bullet Li&st			
tool	TextEditColorPopup	popup	Text &Colour		fPickerTextColor	
tool	TextEditSymbols	button	&Math Symbols...			

# Templates
tool	TemplateCardDefineForNew	button	Card as Template for &New Cards			
tool	TemplateCardDefineForList	button	Add Card to &Template List			
tool	TemplateIdeaDefineForNew	button	Idea as Template for New &Ideas			
tool	TemplateIdeaDefineForList	button	Add Idea to Template &List			

# Tools
tool	ToolPickwell	button	&Capture Tool			
tool	ToolRepairCard	button	&Repair Card			
tool	ToolResetCardLearning	button	Reset Card &Learning...			
tool	ToolResetChapterLearningProgress	button	Reset C&hapter Learning...			
tool	FileMemoryToolbox	button	&Memory Toolbox			
tool	Preferences	button	&Preferences...			preferences-system
tool	ToolUninstall	button	&Uninstall Quillarbor...			

# Help
tool	HelpTutorial	button	&Tutorial			
tool	HelpFile	button	&Help File	F1		help-contents
tool	HelpFlash	button	&Flash Tutorial			
tool	FileStudyTips	button	Study &Tips			
tool	HelpFeedbackLink	button	&Feedback...			
tool	HelpDiscussionGroupLink	button	&Discussion Group			
tool	HelpAcknowledgements	button	&Acknowledgements			
tool	HelpAbout	button	&About Quillarbor			help-about

# Menus
band	MainMenu	menubar	Menu	top	1	0
entry	MainMenu	menu	FileMenu
entry	MainMenu	menu	EditMenu
entry	MainMenu	menu	ViewMenu
entry	MainMenu	menu	IdeaMenu
entry	MainMenu	menu	EnhanceMenu
entry	MainMenu	menu	TextMenu
entry	MainMenu	menu	TemplateMenu
entry	MainMenu	menu	ToolsMenu
entry	MainMenu	menu	HelpMenu
band	FileMenu	menu	&File	top	1	0
entry	FileMenu	tool	FileNewChapter
entry	FileMenu	tool	FileOpen
entry	FileMenu	tool	FileOpenAdditional
entry	FileMenu	tool	FileOpenLibrary
entry	FileMenu	separator	
entry	FileMenu	tool	FileSave
entry	FileMenu	tool	FileSaveAs
entry	FileMenu	tool	FileSaveLayout
entry	FileMenu	tool	FileCloseAll
entry	FileMenu	separator	
entry	FileMenu	tool	FileNewCardAfter
entry	FileMenu	tool	FileNewCardBefore
entry	FileMenu	tool	FileNewCardAsChild
entry	FileMenu	separator	
entry	FileMenu	tool	FileBack
entry	FileMenu	tool	FileForward
entry	FileMenu	tool	FileSearch
entry	FileMenu	separator	
entry	FileMenu	tool	FileExport
entry	FileMenu	tool	FilePrint
entry	FileMenu	separator	
entry	FileMenu	tool	MRUFileList1
entry	FileMenu	separator	
entry	FileMenu	tool	FileExit
band	EditMenu	menu	&Edit	top	1	0
entry	EditMenu	tool	EditUndo
entry	EditMenu	tool	EditRedo
entry	EditMenu	separator	
entry	EditMenu	tool	EditCut
entry	EditMenu	tool	EditCopy
entry	EditMenu	tool	EditPaste
entry	EditMenu	separator	
entry	EditMenu	tool	EditAutoArrange
entry	EditMenu	tool	EditCentreViewOnFirst
entry	EditMenu	tool	EditRadarView
entry	EditMenu	tool	EditZoomPopup
entry	EditMenu	menu	ZoomMenu
band	ZoomMenu	menu	Zoom &Level	top	1	0
entry	ZoomMenu	tool	EditZoom50
entry	ZoomMenu	tool	EditZoom75
entry	ZoomMenu	tool	EditZoom100
entry	ZoomMenu	tool	EditZoom150
entry	ZoomMenu	tool	EditZoom200
band	ViewMenu	menu	&View	top	1	0
entry	ViewMenu	tool	ViewTabbedMDI
entry	ViewMenu	tool	ViewDeleteExcessiveOpenChildWindows
entry	ViewMenu	tool	ViewReloadDefault
entry	ViewMenu	separator	
entry	ViewMenu	toolwindows	
band	IdeaMenu	menu	&Idea	top	1	0
entry	IdeaMenu	tool	ChildNewIdeaDown
entry	IdeaMenu	tool	ChildNewIdeaTop
entry	IdeaMenu	tool	ChildNewIdeaLeft
entry	IdeaMenu	tool	ChildNewIdeaRight
entry	IdeaMenu	tool	ChildNewIdeaMore
entry	IdeaMenu	tool	ChildNewIdeaParent
entry	IdeaMenu	separator	
entry	IdeaMenu	tool	IdeaEditShapeCombo
entry	IdeaMenu	tool	IdeaEditFillStyleCombo
entry	IdeaMenu	tool	IdeaEditColorPopup
entry	IdeaMenu	tool	IdeaEditWidth
entry	IdeaMenu	separator	
entry	IdeaMenu	tool	IdeaEditDefineThisAsTemplate
band	EnhanceMenu	menu	E&nhance	top	1	0
entry	EnhanceMenu	tool	IdeaEnhancersPen
entry	EnhanceMenu	tool	IdeaEnhancersLine
entry	EnhanceMenu	tool	IdeaEnhancerLineArrow
entry	EnhanceMenu	tool	IdeaEnhancersPolyline
entry	EnhanceMenu	tool	IdeaEnhancerPolylineArrow
entry	EnhanceMenu	tool	IdeaEnhancersCurve
entry	EnhanceMenu	tool	IdeaEnhancersRectangleHollow
entry	EnhanceMenu	tool	IdeaEnhancersRectangleFilled
entry	EnhanceMenu	tool	IdeaEnhancersOvalHollow
entry	EnhanceMenu	tool	IdeaEnhancersOvalFilled
entry	EnhanceMenu	tool	IdeaEnhancersText
entry	EnhanceMenu	tool	IdeaEnhancersFill
entry	EnhanceMenu	separator	
entry	EnhanceMenu	tool	IdeaEnhancersImageImport
entry	EnhanceMenu	tool	IdeaEnhancersSound
entry	EnhanceMenu	tool	IdeaEnhancersComplexSound
entry	EnhanceMenu	tool	IdeaEnhancersHyperlink
entry	EnhanceMenu	separator	
entry	EnhanceMenu	tool	IdeaEnhancersLineWidthPopup
entry	EnhanceMenu	tool	IdeaEnhancersLineColorPopup
entry	EnhanceMenu	tool	IdeaEnhancersFillColorPopup
entry	EnhanceMenu	separator	
entry	EnhanceMenu	tool	IdeaEnhancersFinish
band	TextMenu	menu	&Text	top	1	0
entry	TextMenu	tool	TextEditFontCombo
entry	TextMenu	tool	TextEditSizeCombo
entry	TextMenu	separator	
entry	TextMenu	tool	TextEditBold
entry	TextMenu	tool	TextEditItalic
entry	TextMenu	tool	TextEditUnderline
entry	TextMenu	tool	TextEditSuperscript
entry	TextMenu	tool	TextEditSubscript
entry	TextMenu	tool	TextEditNormalise
entry	TextMenu	separator	
entry	TextMenu	tool	TextEditLeft
entry	TextMenu	tool	TextEditCenter
entry	TextMenu	tool	TextEditRight
entry	TextMenu	tool	TextEditList
entry	TextMenu	separator	
entry	TextMenu	tool	TextEditColorPopup
entry	TextMenu	tool	TextEditSymbols
band	TemplateMenu	menu	Te&mplates	top	1	0
entry	TemplateMenu	tool	TemplateCardDefineForNew
entry	TemplateMenu	tool	TemplateCardDefineForList
entry	TemplateMenu	tool	TemplateIdeaDefineForNew
entry	TemplateMenu	tool	TemplateIdeaDefineForList
band	ToolsMenu	menu	T&ools	top	1	0
entry	ToolsMenu	tool	ToolPickwell
entry	ToolsMenu	tool	ToolRepairCard
entry	ToolsMenu	tool	ToolResetCardLearning
entry	ToolsMenu	tool	ToolResetChapterLearningProgress
entry	ToolsMenu	separator	
entry	ToolsMenu	tool	FileMemoryToolbox
entry	ToolsMenu	separator	
entry	ToolsMenu	tool	Preferences
entry	ToolsMenu	separator	
entry	ToolsMenu	tool	ToolUninstall
band	HelpMenu	menu	&Help	top	1	0
entry	HelpMenu	tool	HelpTutorial
entry	HelpMenu	tool	HelpFile
entry	HelpMenu	tool	HelpFlash
entry	HelpMenu	tool	FileStudyTips
entry	HelpMenu	separator	
entry	HelpMenu	tool	HelpFeedbackLink
entry	HelpMenu	tool	HelpDiscussionGroupLink
entry	HelpMenu	tool	HelpAcknowledgements
entry	HelpMenu	separator	
entry	HelpMenu	tool	HelpAbout

# Tool bars
band	StandardBar	toolbar	Standard	top	1	0
entry	StandardBar	tool	FileOpen
entry	StandardBar	tool	FileSave
entry	StandardBar	separator	
entry	StandardBar	tool	FileBack
entry	StandardBar	tool	FileForward
entry	StandardBar	separator	
entry	StandardBar	tool	FileNewCardAfter
entry	StandardBar	tool	FileNewCardAsChild
entry	StandardBar	separator	
entry	StandardBar	tool	EditUndo
entry	StandardBar	tool	EditRedo
entry	StandardBar	separator	
entry	StandardBar	tool	FileSearch
entry	StandardBar	tool	EditZoomPopup
entry	StandardBar	tool	EditRadarView
band	IdeaBar	toolbar	Ideas	top	1	0
entry	IdeaBar	tool	ChildNewIdeaDown
entry	IdeaBar	tool	ChildNewIdeaRight
entry	IdeaBar	tool	ChildNewIdeaMore
entry	IdeaBar	separator	
entry	IdeaBar	tool	IdeaEditShapeCombo
entry	IdeaBar	tool	IdeaEditFillStyleCombo
entry	IdeaBar	tool	IdeaEditColorPopup
entry	IdeaBar	tool	IdeaEditWidth
band	TextBar	toolbar	Text	top	1	1
entry	TextBar	tool	TextEditFontCombo
entry	TextBar	tool	TextEditSizeCombo
entry	TextBar	tool	TextEditBold
entry	TextBar	tool	TextEditItalic
entry	TextBar	tool	TextEditUnderline
entry	TextBar	tool	TextEditColorPopup
entry	TextBar	tool	TextEditSymbols
band	EnhanceBar	toolbar	Enhancers	top	1	0
entry	EnhanceBar	tool	IdeaEnhancersPen
entry	EnhanceBar	tool	IdeaEnhancersLine
entry	EnhanceBar	tool	IdeaEnhancerLineArrow
entry	EnhanceBar	tool	IdeaEnhancersRectangleHollow
entry	EnhanceBar	tool	IdeaEnhancersOvalHollow
entry	EnhanceBar	tool	IdeaEnhancersText
entry	EnhanceBar	separator	
entry	EnhanceBar	tool	IdeaEnhancersLineWidthPopup
entry	EnhanceBar	tool	IdeaEnhancersLineColorPopup
entry	EnhanceBar	tool	IdeaEnhancersFillColorPopup
entry	EnhanceBar	tool	IdeaEnhancersFinish

# Tool windows
window	KnowledgeTree	Knowledge Tree	left	1	260		100	100	300	400
window	Revision and Testing	Revision and Testing	right	1	280		100	100	300	400
window	Template Cards	Template Cards	right	1	280		100	100	300	400
window	Template Ideas	Template Ideas	right	1	280	Template Cards	100	100	300	400

# Popups
popup	fPickerLineWidth	Line Width	160	200
popup	fPickerLineColor	Line Colour	220	200
popup	fPickerFillColor	Fill Colour	220	200
popup	fPickerIdeaColor	Idea Colour	220	200
popup	fPickerTextColor	Text Colour	220	200
popup	fPickerCardZoom	Zoom	160	220
popup	fPickerIdeaWidth	Idea Width	220	120
popup	fPickerRadarViewNavigate	Radar View	240	180

mode	1
