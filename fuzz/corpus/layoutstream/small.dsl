QuillarborDockLayout	1
tool	C	combo	Size			
item	C	TextSize8	8
select	C	1
band	M	menu	&Menu	top	1	0
band	B	menubar		top	1	0
entry	B	menu	M
entry	M	tool	C
entry	M	toolwindows	
window	W	W \t x	floating	0	0	-5	10	300	200
document	1700000000123001	Card
active	1700000000123001
mode	2
